#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

// The GUI object's manager of global preferences: the three actions of the
// settings menu, the settings dialog at a requested page, and the hand-over
// of the edited records to their owners when the user accepts.
class ConfigManager : public QObject
{
    Q_OBJECT
public:
    enum { ActConfig = 0, ActSound = 1, ActSoundfont = 2 };

    explicit ConfigManager(QPointer<ConfigManager>* owner);
    ~ConfigManager() override;

    // The action of that index (0 to 2), null for any other.
    QAction* action(int index) const;

    // Runs the settings dialog modally at that page (empty: the page shown
    // last) and applies the records when it is accepted.
    void execConfigDlg(const QString& pageName);

    const QString pageSave = QStringLiteral("ConfigSavePage");
    const QString pageExpert = QStringLiteral("ConfigExpertPage");
    const QString pageInputKeyboard = QStringLiteral("ConfigInputKeyboardPage");
    const QString pageDisplay = QStringLiteral("ConfigDisplayPage");
    const QString pagePlayback = QStringLiteral("ConfigPlaybackPage");
    const QString pageSoundFeedback = QStringLiteral("ConfigSoundFeedbackPage");
    const QString pageSoundClavHarm = QStringLiteral("ConfigSoundClavHarmPage");

public slots:
    void on_config();
    void on_configSound();
    void on_configSoundfont();

private:
    QAction* m_actions[3] = {nullptr, nullptr, nullptr};
};
