#pragma once

// A score library with the Python bridge of the build tree (bin/plugins), a
// temporary personal data folder (where the test scripts write result.txt
// and the error file lies) and the program's py-ext beside the test program.
#include "api/Zoreduv.h"
#include "plugins/RororizideraInterface.h"
#include "python/ZoreduvPyModule.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace pytest {

inline QString binDir()
{
    return QStringLiteral(ONDIVO_BIN_DIR);
}

inline QString script(const QString& name)
{
    return QStringLiteral(ONDIVO_TEST_DATA_DIR "/scripts/") + name;
}

class PythonLibrary
{
public:
    PythonLibrary()
        : m_lib(new Zoreduv(QStringLiteral("de"), binDir() + QStringLiteral("/plugins")))
    {
        m_lib->setSpecialDir(Zoreduv::SpecialDirUser, m_personal.path());
        m_lib->setSpecialDir(Zoreduv::SpecialDirScriptExtRoot, binDir());
    }

    Zoreduv& lib() { return *m_lib; }
    RororizideraInterface* py() const { return pyBridge(); }
    QString personal() const { return m_personal.path(); }
    QString resultPath() const { return m_personal.filePath(QStringLiteral("result.txt")); }

    // What the last script wrote to result.txt (UTF-8); the file is removed.
    QString takeResult() const
    {
        QFile file(resultPath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<no result>");
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        file.remove();
        return text;
    }
    QVariant takeJson() const { return QJsonDocument::fromJson(takeResult().toUtf8()).toVariant(); }

private:
    QTemporaryDir m_personal;
    std::unique_ptr<Zoreduv> m_lib;
};

// Calls `act` with the first modal widget that appears (polling every 20 ms
// for up to `timeoutMs`); the caller keeps the event loop running.
inline void onNextModal(std::function<void(QWidget*)> act, int timeoutMs = 10000)
{
    auto* timer = new QTimer(qApp);
    auto* left = new int(timeoutMs / 20);
    QObject::connect(timer, &QTimer::timeout, [timer, left, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || --*left <= 0) {
            timer->stop();
            timer->deleteLater();
            delete left;
            if (modal)
                act(modal);
        }
    });
    timer->start(20);
}

// Records the MIDI commands that the library's signal carries.
class MidiReceiver : public QObject
{
    Q_OBJECT

public:
    QList<QList<int>>* target = nullptr;

public slots:
    void record(int command, int value1, int value2, int value3)
    {
        if (target)
            target->append({ command, value1, value2, value3 });
    }
};

// Counts the dialogs shown while it lives.
class ShownDialogs : public QObject
{
public:
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched))
            ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

} // namespace pytest
