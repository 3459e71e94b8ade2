// Prints the program's keyboard shortcuts as JSON, read from the actions of
// the program itself: the application object, the kernel and the GUI are
// built as the program builds them, then every action with a shortcut is
// listed once, grouped by the main window's menus (in menu order, sub-menus
// in their menu's group), then the actions the main window carries outside
// its menus, the edit manager's and the help's that no menu showed:
//   ondivo_manual_shortcuts OUTFILE
// {"groups": [{"menu": "Datei", "actions": [{"text": ..., "shortcuts":
// ["Ctrl+O", ...], "tip": ...}, ...]}, {"group": "window", ...}, ...]}
// The group of the main window's own actions is "window", the edit
// manager's "edit", the help's "help"; a menu group carries its title.
// Shortcuts are in portable text. It runs on the offscreen platform with a
// temporary home, so it reads and writes no user settings and needs no
// display; the event loop never runs, so nothing is played or fetched.
#include "app/App.h"
#include "app/Kernel.h"
#include "frame/HelpManager.h"
#include "managers/EditManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString plainText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

class Collector
{
public:
    // Adds the action to the group when it has a shortcut and no group
    // listed it before.
    void add(QJsonArray& group, QAction* action)
    {
        if (!action || action->isSeparator() || m_seen.contains(action))
            return;
        // Each key in portable text and as the program's menus show it (in
        // the program's language).
        QJsonArray keys;
        QJsonArray native;
        for (const QKeySequence& key : action->shortcuts()) {
            if (!key.isEmpty()) {
                keys.append(key.toString(QKeySequence::PortableText));
                native.append(key.toString(QKeySequence::NativeText));
            }
        }
        if (keys.isEmpty())
            return;
        m_seen.insert(action);
        QJsonObject entry;
        entry.insert(QStringLiteral("text"), m_texts.value(action, plainText(action->text())));
        entry.insert(QStringLiteral("shortcuts"), keys);
        entry.insert(QStringLiteral("native"), native);
        entry.insert(QStringLiteral("tip"), action->statusTip());
        group.append(entry);
    }

    // The text the table gives the action instead of its current one.
    void setText(QAction* action, const QString& text) { m_texts.insert(action, text); }

    void addMenu(QJsonArray& group, QMenu* menu)
    {
        for (QAction* action : menu->actions()) {
            if (QMenu* sub = action->menu())
                addMenu(group, sub);
            else
                add(group, action);
        }
    }

    void close(QJsonArray& groups, const QString& key, const QString& name, const QJsonArray& actions)
    {
        if (actions.isEmpty())
            return;
        QJsonObject group;
        group.insert(key, name);
        group.insert(QStringLiteral("actions"), actions);
        groups.append(group);
    }

private:
    QSet<QAction*> m_seen;
    QHash<QAction*, QString> m_texts;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ondivo_manual_shortcuts OUTFILE\n");
        return 2;
    }
    // No user settings are read or written and no display is needed.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's start-up diagnostics are of no use in the build's output.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const QString outFile = QFile::decodeName(argv[1]);

    int appArgc = 1;
    App app(appArgc, argv);
    Kernel kernel;
    Gui gui;
    MainWindow* window = gui.mainWindow();
    if (!window) {
        std::fprintf(stderr, "the GUI made no main window\n");
        return 1;
    }

    Collector collector;
    // Undo and redo name the step they would take ("Rückgängig: Nicht
    // möglich" at the start): the table gives their names alone.
    if (EditManager* edit = gui.editManager()) {
        for (int i : {int(EditManager::ActUndo), int(EditManager::ActRedo)}) {
            if (QAction* action = edit->action(i))
                collector.setText(action, plainText(action->text()).section(QStringLiteral(": "), 0, 0));
        }
    }
    QJsonArray groups;
    for (QAction* top : window->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        QJsonArray actions;
        collector.addMenu(actions, menu);
        collector.close(groups, QStringLiteral("menu"), plainText(menu->title()), actions);
    }
    QJsonArray windowActions;
    for (QAction* action : window->actions())
        collector.add(windowActions, action);
    collector.close(groups, QStringLiteral("group"), QStringLiteral("window"), windowActions);
    QJsonArray editActions;
    if (EditManager* edit = gui.editManager()) {
        for (int i = 0; i < EditManager::ActionCount; ++i)
            collector.add(editActions, edit->action(i));
        for (QAction* action : edit->voiceActions())
            collector.add(editActions, action);
    }
    collector.close(groups, QStringLiteral("group"), QStringLiteral("edit"), editActions);
    QJsonArray helpActions;
    if (HelpManager* help = gui.helpManager()) {
        for (int i = HelpManager::ActContents; i <= HelpManager::ActPdf; ++i)
            collector.add(helpActions, help->action(i));
    }
    collector.close(groups, QStringLiteral("group"), QStringLiteral("help"), helpActions);
    if (groups.isEmpty()) {
        std::fprintf(stderr, "the program's actions carry no shortcut\n");
        return 1;
    }

    QJsonObject root;
    root.insert(QStringLiteral("groups"), groups);
    QSaveFile out(outFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0
        || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
