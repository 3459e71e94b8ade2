/*
 * Declares settings pages that are built from a binder and a pointer to the configuration record
 * they edit. Simple pages declare nothing beyond the constructor. Pages whose widgets depend on
 * further state keep the record pointer and add an on_updateGui slot to refresh themselves, plus
 * slots for their buttons. The pointers are raw, so binder and record must stay alive as long as a
 * page may use them.
 */
#pragma once

#include <QWidget>

struct AppConfig;
struct DisplayManagConfig;
struct DocManagConfig;
struct EditManagConfig;
struct SoundManagConfig;
class ScoreSoundSound;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace VezEdaviv {
class GuiDataSync;
class ActionPushButton;
} // namespace VezEdaviv

// The seven pages of the settings dialog. Each edits one record copy in place
// through the dialog's shared binder; its object name is its class name.

class ConfigSavePage : public QWidget
{
    Q_OBJECT
public:
    ConfigSavePage(VezEdaviv::GuiDataSync* sync, DocManagConfig* config, QWidget* parent = nullptr);
};

class ConfigExpertPage : public QWidget
{
    Q_OBJECT
public:
    ConfigExpertPage(VezEdaviv::GuiDataSync* sync, AppConfig* config, QWidget* parent = nullptr);
public slots:
    void on_updateGui();

private:
    AppConfig* m_config;
    QLabel* m_restart = nullptr;
};

class ConfigInputKeyboardPage : public QWidget
{
    Q_OBJECT
public:
    ConfigInputKeyboardPage(VezEdaviv::GuiDataSync* sync, EditManagConfig* config, QWidget* parent = nullptr);
};

class ConfigDisplayPage : public QWidget
{
    Q_OBJECT
public:
    ConfigDisplayPage(VezEdaviv::GuiDataSync* sync, DisplayManagConfig* config, QWidget* parent = nullptr);
public slots:
    void on_updateGui();
    void on_buDontShowReset();

private:
    VezEdaviv::GuiDataSync* m_sync;
    DisplayManagConfig* m_config;
    // Null until the page has built its widgets, like the other widget pointers in these classes.
    QPushButton* m_reset = nullptr;
};

class ConfigPlaybackPage : public QWidget
{
    Q_OBJECT
public:
    ConfigPlaybackPage(VezEdaviv::GuiDataSync* sync, SoundManagConfig* config, QWidget* parent = nullptr);
public slots:
    void on_updateGui();
    void on_cbWaveDev();
    void on_buMidiDev();

private:
    void showValues();

    VezEdaviv::GuiDataSync* m_sync;
    SoundManagConfig* m_config;
    QComboBox* m_waveDev = nullptr;
    VezEdaviv::ActionPushButton* m_midiDev = nullptr;
};

class ConfigSoundFeedbackPage : public QWidget
{
    Q_OBJECT
public:
    ConfigSoundFeedbackPage(VezEdaviv::GuiDataSync* sync, SoundManagConfig* config, QWidget* parent = nullptr);
};

class ConfigSoundClavHarmPage : public QWidget
{
    Q_OBJECT
public:
    ConfigSoundClavHarmPage(VezEdaviv::GuiDataSync* sync, SoundManagConfig* config, QWidget* parent = nullptr);
public slots:
    void on_updateGui();
    // These names have the form on_object_signal that QMetaObject::connectSlotsByName looks for.
    // If that function is ever run on the page, a child with the matching object name is connected
    // here in addition to an explicit connect.
    void on_buClavDevice_clicked();
    void on_buClavSound_clicked();
    void on_buClavTest_clicked();
    void on_buHarmDevice_clicked();
    void on_buHarmSound_clicked();
    void on_buHarmTest_clicked();

private:
    // The widgets of one sound's controls. The page holds two of these, m_clav and m_harm, so the
    // same helpers can serve both sounds.
    struct SoundRow
    {
        QPushButton* device = nullptr;
        QPushButton* sound = nullptr;
        QAbstractButton* test = nullptr;
        QSlider* slider = nullptr;
        QSpinBox* spin = nullptr;
    };
    QWidget* buildGroup(const QString& title, const QString& groupName, const QString& key, ScoreSoundSound* sound,
                        SoundRow& row, const QStringList& labels);
    // Takes the sound by non-const reference because a choice may change the record, whereas
    // playTest gets it const and only reads it.
    void chooseDevice(ScoreSoundSound& sound, QWidget* anchor);
    void chooseSound(ScoreSoundSound& sound, QWidget* anchor);
    void playTest(const ScoreSoundSound& sound);
    void reportChange();

    VezEdaviv::GuiDataSync* m_sync;
    SoundManagConfig* m_config;
    SoundRow m_clav;
    SoundRow m_harm;
};
