#pragma once

// The update plug-in's interface as the host sees it. The host includes this
// header only; it never links the plug-in. The operations' order is the
// contract with the host: new operations go at the end.
#include <QString>
#include <QtPlugin>

class QObject;
class QWidget;

#define ondUpdaterInterface_iid "example.zovadav-software.ondUpdaterInterface"

class ondUpdaterInterface
{
public:
    virtual ~ondUpdaterInterface() = default;

    // Language of the plug-in's texts, stored in lower case ("de" until set);
    // a changed code loads the matching translation.
    virtual void setLanguage(const QString& code) = 0;
    virtual QString language() const = 0;
    // The product code (lower case), part of the hint address; empty until set.
    virtual void setProductId(const QString& id) = 0;
    virtual QString productId() const = 0;
    // Parent of every message box and of the settings dialog.
    virtual void setParentWidget(QWidget* parent) = 0;
    // Program name shown in the messages.
    virtual QString appName() const = 0;
    virtual void setAppName(const QString& name) = 0;
    // The plug-in object, for connections and timed slot calls.
    virtual QObject* qobject() = 0;
    // 0 no update, 1 update available, 2 undetermined.
    virtual int updateState() const = 0;
    virtual QString pluginVersion() const = 0;
    // True after a call of check() that found a check due.
    virtual bool checkStarted() const = 0;

    // Slots of the plug-in object.
    // The silent check, when the chosen interval has passed since the last one.
    virtual void check() = 0;
    // The message for the current state (no update, the update question, unknown).
    virtual void showUpdateDialog() = 0;
    // The settings dialog of the check interval (and "search now").
    virtual void showConfigDialog() = 0;
    // Asks the host to quit and starts the installation.
    virtual void startUpdate() = 0;

    // Signals of the plug-in object.
    // A silent check found an update.
    virtual void updateFound() = 0;
    // Emitted before the installation starts; the flag starts true and the
    // host sets it false to refuse quitting, which cancels the start.
    virtual void requestQuit(bool& bQuitOk) = 0;
};

Q_DECLARE_INTERFACE(ondUpdaterInterface, ondUpdaterInterface_iid)
