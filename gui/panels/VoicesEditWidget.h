#pragma once

#include "records/ZezererTemplateEditor.h"
#include "edit/RecogSel.h"
#include "rubric/RubricContentWidget.h"

#include <QPointer>
#include <QString>
#include <QVector>

class QAction;
class QMenu;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;
class RecogDoc;
class RecogOpVoiceTabXmlDrag;
class RecogTone;
class RecogView;
class VoiceEditorWidget;
class VoiceValues;

// The rubric panel "Stimmen": the staves and voices of a transcription in
// the score-sound library's staff-template editor, with a tool bar for the
// staff commands, voice setup templates and zoom. Every change the editor
// reports becomes one undoable step on the document's voice table; the
// per-voice recognition values and tone lists follow their voices.
class VoicesEditWidget : public VezEdaviv::RubricContentWidget
{
    Q_OBJECT
public:
    // The editor comes from the sound manager.
    explicit VoicesEditWidget(QWidget* parent);
    // The editor given (the panel takes it; null: no editor).
    VoicesEditWidget(QWidget* parent, Zezerer::systemTemplateEditor* editor);
    ~VoicesEditWidget() override;

    void updateGui(RecogView* view, int changeMask);
    void setEditorExpanded(bool bExpanded);
    void setFriendWidget(QWidget* w);

    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QStackedWidget* wiToolbarContainer = nullptr;
        QWidget* page = nullptr;
        QWidget* page_2 = nullptr;
        VoiceEditorWidget* wiEdContainer = nullptr;
    };

    const QVector<int> collapsedColumns;
    const QVector<int> expandedColumns;

    Zezerer::systemTemplateEditor* editorWidget() const { return editor; }
    VoiceEditorWidget* editorContainer() const { return form.wiEdContainer; }
    QToolBar* toolBar() const { return m_toolBar; }
    QWidget* friendWidgetOf() const { return friendWidget; }
    bool isFriendLocked() const { return friendLocked; }
    double zoomFactor() const { return zoom; }
    QString saveType() const { return saveFileType; }
    bool isEditorExpanded() const { return expanded; }

    QAction *actInsertAbove = nullptr, *actInsertBelow = nullptr, *actMoveUp = nullptr, *actMoveDown = nullptr,
            *actDelete = nullptr, *actTwoVoices = nullptr, *actLoad = nullptr, *actSave = nullptr,
            *actSaveOndivoTemplate = nullptr, *actSaveZovadav = nullptr, *actZoomOut = nullptr,
            *actZoomIn = nullptr;

public slots:
    void on_edKeyboardTooltip(const QString& s);
    void on_edSelectionChanged();
    void on_edZoomChanged();
    void on_edContentChanged();
    void on_edContentChangedStart();
    void on_edContentChangedModified();
    void on_edContentChangedFinished();
    void on_edStavesInserted(int nStaff, int nStaffCount, int nStaffFrom);
    void on_edStavesMoved(int nStaff0, int nStaff1, int nStaffStep);
    void on_edStavesDeleted(Zezerer::ScoreLayoutSel sel);
    void on_edAskForStavesDelete(Zezerer::ScoreLayoutSel sel, bool& bOk);
    void on_edVoicesInserted(int nStaff, int nStaffVoice, int nCount, int nStaffVoiceFrom);
    void on_edVoicesMoved(int nStaff, int nStaffVoice, int nCount, int nStep);
    void on_edVoicesDeleted(int nStaff, int nStaffVoice, int nCount);
    void on_actInsertAbove();
    void on_actInsertBelow();
    void on_actMoveUp();
    void on_actMoveDown();
    void on_actDelete();
    void on_actTwoVoices();
    void on_actLoad();
    void on_actSave();
    void on_actSaveOndivoTemplate();
    void on_actSaveZovadav();
    void on_actZoomOut();
    void on_actZoomIn();
    void readSettings();
    void writeSettings();
    void updateEd();
    QString edContent();
    void updateSel();
    void updateExpanded();
    void updateGeom();
    void insertVoices(int nInd, int nCount, int nFrom, int nFromMod, QString sUndoName);
    void moveVoices(int nInd0, int nInd1, int nStep, QString sUndoName);
    void deleteVoices(QVector<int> nInds, QString sUndoName);
    void createActions();
    void updateActions();
    QString filterForFileType(QString sFileType);
    void lockFriendWidget();
    void releaseFriendWidget();

private:
    // reportMissing: a missing editor is reported with the critical box.
    VoicesEditWidget(QWidget* parent, Zezerer::systemTemplateEditor* editor, bool reportMissing);
    void construct(bool reportMissing);
    void buildForm();
    void connectEditor();
    void buildToolBar();
    // The per-voice lists as an operation starts.
    void takeLists(QVector<VoiceValues>& values, QVector<QVector<RecogTone>>& tones) const;
    // Files a voice-table operation with new lists (the editor's content).
    void fileVoiceTab(const QVector<VoiceValues>& values, const QVector<QVector<RecogTone>>& tones,
                      const QString& sUndoName);

    Form form;
    Zezerer::systemTemplateEditor* editor = nullptr;
    QPointer<QWidget> friendWidget;
    QPointer<RecogDoc> doc;
    QPointer<RecogView> view;
    bool expanded = false;
    double zoom = 1.0;
    QString saveFileType;
    QString lastKeyboardTooltip;
    RecogSel lastSelection;
    bool ownEdit = false;
    RecogOpVoiceTabXmlDrag* dragOp = nullptr;
    bool friendLocked = false;
    int friendMinHeight = 0;
    int friendMaxHeight = 0;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_saveMenu = nullptr;
    bool m_editorGiven = false;
};
