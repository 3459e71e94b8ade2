#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QUrl;

namespace VezEdaviv {
class QtAssistant;
}

// The program's help: the help menu actions (contents, keyword index, PDF
// manual), help topics opened by name, links with the scheme "help" and the
// sound component's help requests. The help collection is shown by a separate
// viewer process that VezEdaviv::QtAssistant drives.
class HelpManager : public QObject
{
    Q_OBJECT
public:
    enum { ActContents = 0, ActIndex = 1, ActPdf = 2 };

    static const char* const contentsTarget; // "_help_contents_"
    static const char* const pdfTarget;      // "_help_pdf_"

    explicit HelpManager(QPointer<HelpManager>* owner);
    ~HelpManager() override;

    QAction* action(int index) const;
    VezEdaviv::QtAssistant* assistant() const { return m_assistant.get(); }

    // Points the help at a language, a help folder and a viewer folder (the
    // constructor does this with the application's values). A language that
    // is not a plain code of letters counts as "de".
    void configure(const QString& language, const QString& helpDir, const QString& viewerDir);

    QString collectionFile() const;
    QString pdfFile() const;
    // "qthelp://<namespace>/doc/ondivoKit-<variant>-<help language>.html".
    QString helpAddress() const;

    // True for a topic name that may reach the viewer: letters, digits, "_"
    // and "-" only.
    static bool isValidTopic(const QString& topic);
    // The folder of the viewer: the program's own folder when a viewer lies
    // there, otherwise Qt's program folder.
    static QString defaultViewerDir(const QString& programDir);
    static const char* const viewerName;

public slots:
    // A topic by name; "_help_contents_" and "_help_pdf_" trigger the
    // contents and the PDF action. Other names that are not plain topic
    // names are dropped.
    void openTarget(const QString& sTarget);
    void on_helpUrl(const QUrl& url);
    void on_helpContents();
    void on_helpIndex();
    void on_helpPdf();
    void on_soundHelp(const QString& sText);

private:
    QAction* m_actions[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<VezEdaviv::QtAssistant> m_assistant;
    QString m_helpLanguage;
    QString m_helpDir;
};
