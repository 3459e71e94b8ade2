#pragma once

// What the menu tests share: a private settings store per test, a recorder
// that answers modal boxes from a timer, and a fake help viewer.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Texts in failure messages as text.
#include "../../kernel/export/QStringPrint.h"

namespace menustest {

// A modal box as the user saw it.
struct SeenModal
{
    QString className;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers every modal widget that appears: a message box with its escape
// (or only) button, any other dialog through handler (default: reject).
class ModalAnswerer : public QObject
{
public:
    ModalAnswerer()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        m_timer.start();
    }
    QList<SeenModal> seen;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    std::function<void(QWidget*)> handler;

    QStringList titles() const
    {
        QStringList list;
        for (const SeenModal& m : seen)
            list << m.title;
        return list;
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        SeenModal s;
        s.className = QString::fromLatin1(modal->metaObject()->className());
        s.title = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            s.text = box->text();
            s.informativeText = box->informativeText();
            s.icon = box->icon();
            seen.append(s);
            QAbstractButton* button = answer != QMessageBox::NoButton ? box->button(answer) : nullptr;
            if (!button)
                button = box->escapeButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().first();
            if (button)
                button->click();
            else
                box->reject();
            return;
        }
        seen.append(s);
        if (handler) {
            handler(modal);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// A settings store of the test's own (the program's store and every other
// organisation's) and a clean generic data folder.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_configDir = m_dir.path() + QStringLiteral("/config");
        ASSERT_TRUE(QDir().mkpath(m_configDir));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_configDir);
    }
    void TearDown() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    QTemporaryDir m_dir;
    QString m_configDir;
};

// Writes a shell script "assistant" into dir that logs its arguments, LANG
// and every line of its standard input to dir/viewer.log.
inline bool writeFakeViewer(const QString& dir)
{
    QFile script(dir + QStringLiteral("/assistant"));
    if (!script.open(QIODevice::WriteOnly))
        return false;
    const QString log = dir + QStringLiteral("/viewer.log");
    script.write(QStringLiteral("#!/bin/sh\n"
                                "log='%1'\n"
                                "echo \"ARGS $*\" >> \"$log\"\n"
                                "echo \"LANG $LANG\" >> \"$log\"\n"
                                "while IFS= read -r line; do echo \"CMD $line\" >> \"$log\"; done\n")
                     .arg(log)
                     .toUtf8());
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

inline QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Records the addresses the system's handler is asked to open.
class UrlLog : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace menustest
