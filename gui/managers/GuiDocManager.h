#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

class AbstractDoc;
class AbstractView;
class DocManager;
class GuiRecogDocCom;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace VezEdaviv {
class SplitMdiArea;
}

// The GUI side of document handling: the File and Window actions, the
// questions and failure messages of opening, saving and closing, the
// document windows with their views in a split MDI area, the current view,
// the view each document had active last and the recent-file list.
class GuiDocManager : public QObject
{
    Q_OBJECT
public:
    // Stores itself in owner (the GUI object's guarded pointer) first.
    explicit GuiDocManager(QPointer<GuiDocManager>* owner = nullptr);
    ~GuiDocManager() override;

    enum ActionIndex {
        ActOpen = 0,
        ActClose = 1,
        ActSave = 2,
        ActSaveAs = 3,
        ActOpenForschung = 4,
        ActExportScore = 5,
        ActExportMidi = 6,
        ActWindowNew = 7,
        ActSplitH = 8,
        ActSplitV = 9,
        ActUnsplit = 10,
        ActWindowDlg = 11,
    };
    static constexpr int recentCount = 20;
    static constexpr int openedCount = 20;
    static constexpr int windowCount = 9;

    QWidget* currView() const { return m_currView; }
    QAction* action(int index) const { return m_actions.value(index); }
    QList<QAction*> actions() const { return m_recentActions; }
    QList<QAction*> openedFileActions() const { return m_openedActions; }
    QList<QAction*> windowActions() const { return m_windowActions; }
    QStringList recentFiles() const { return m_recentFiles; }
    VezEdaviv::SplitMdiArea* mdiArea() const { return m_mdiArea; }
    QWidget* docView(AbstractDoc* doc) const { return m_docView.value(doc); }
    QVector<QWidget*> docViews(AbstractDoc* doc) const { return m_docViews.value(doc); }
    void activateView(QWidget* view);

    AbstractDoc* openFile(const QString& path);
    bool saveDoc(AbstractDoc* doc, bool saveAs);
    bool queryCloseDoc(AbstractDoc* doc);
    bool queryCloseAll();
    bool closeDoc(AbstractDoc* doc);
    bool closeView(QWidget* view);
    // Opens the research item name through "Forschungs-Dok öffnen...": the
    // name dialog shows with the name and is answered with it; the outcome
    // (the item opened, or the error text) is also written as one line to
    // standard output before any message box. Does nothing unless research
    // mode shows the action. Used for the start argument "-forschungsDok=".
    void openForschungDocNamed(const QString& name);
    QMdiSubWindow* createView(AbstractDoc* doc, QMdiArea* area = nullptr);
    void updateActions();

    // The recent files without the example projects.
    QStringList recentFilesWithoutExamples() const;
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void si_viewCreated(AbstractView* pView);
    void si_currViewChanged(AbstractView* pView);
    void si_numSplitAreasChanged(int nCount);
    void si_recentFilesChanged(const QStringList& files);

public slots:
    void on_fileOpen();
    void on_fileClose();
    bool on_fileSave();
    void on_fileSaveAs();
    void on_fileOpenForschung();
    void on_recentFile();
    void on_openedFile();
    void on_exportScore();
    void on_exportMidi();
    void on_windowNew();
    void on_windowSplitH();
    void on_windowSplitV();
    void on_windowUnsplit();
    void on_windowDlg();
    void on_window();

protected slots:
    void on_docCreated(AbstractDoc* pDoc);
    void on_docClosed(AbstractDoc* pDoc);
    void on_currDocChanged(AbstractDoc* pDoc);
    void on_docNameChanged();
    void on_docModifiedChanged(bool bModified);
    void on_docFinishingChanged(bool bFinishing);
    void on_wizardModeChanged();
    void on_subWindowActivated(QMdiSubWindow* pWindow);
    void on_structureChanged();
    void on_viewClose(AbstractView* pView);
    void readSettings();
    void writeSettings();

private:
    DocManager* docManager() const;
    QWidget* mainWindowWidget() const;
    void createActions();
    void provideExFilesInRecentFiles();
    void updateWindowTitles(AbstractDoc* doc);
    void updateCurrView();
    void splitAndCreate(int orientation);
    QMdiSubWindow* subWindowOf(QWidget* view) const;

    QVector<QAction*> m_actions;
    QList<QAction*> m_recentActions;
    QList<QAction*> m_openedActions;
    QList<QAction*> m_windowActions;
    VezEdaviv::SplitMdiArea* m_mdiArea = nullptr;
    QMap<AbstractDoc*, QVector<QWidget*>> m_docViews;
    QMap<AbstractDoc*, QWidget*> m_docView;
    QPointer<QWidget> m_currView;
    GuiRecogDocCom* m_recogDocCom = nullptr;
    QString m_lastForschungDocName;
    bool m_reportForschungOpen = false;
    QStringList m_recentFiles;
    bool m_suppress = false;
};
