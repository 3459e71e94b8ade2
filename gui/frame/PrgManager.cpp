/*
 * Provides the program's information and update actions and connects the update plug-in with the
 * main window. The constructor looks up the plug-in once and keeps its interface; later steps test
 * that pointer and do without the plug-in if it is null. configureUpdater has to come before
 * startUpdateCheck, because it supplies the language and product data and links the plug-in's find
 * signal to its dialog. When the plug-in wants the program to end, on_requestQuit closes the main
 * window and reports the outcome through the reference parameter.
 */
#include "frame/PrgManager.h"

#include "api/Zoreduv.h"
#include "app/App.h"
#include "app/Kernel.h"
#include "app/PluginManager.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "tools/GuiTools.h"
#include "views/ObjManagerInst.h"

#include "ondUpdaterInterface.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

const char* const PrgManager::productCode = "ondivopro";

namespace {
constexpr int kPrgUpdateCheckDelayMs = 100;

QWidget* prgMainWindow()
{
    Gui* gui = Gui::instance();
    return gui ? gui->mainWindow() : nullptr;
}

QIcon prgIcon(const char* name)
{
    Gui* gui = Gui::instance();
    return gui && gui->iconManager() ? gui->iconManager()->icon(QLatin1String(name)) : QIcon();
}
} // namespace

PrgManager::PrgManager(QPointer<PrgManager>* owner, PluginManager* plugins)
{
    if (owner)
        *owner = this;
    if (!plugins) {
        Kernel* kernel = Kernel::instance();
        plugins = kernel ? kernel->pluginManager() : nullptr;
    }
    // The cast gives null for a plug-in object that lacks the expected interface, so this case is
    // handled like a missing plug-in.
    if (QObject* root = plugins ? plugins->plugin(QStringLiteral("ondUpdater")) : nullptr)
        m_updater = qobject_cast<ondUpdaterInterface*>(root);

    auto* info = new QAction(prgIcon("ondivoKit"),
                             tr("&Info über %1...").arg(QString::fromLatin1(App::productDisplayName)), this);
    info->setStatusTip(tr("Info über das Programm anzeigen"));
    info->setMenuRole(QAction::AboutRole);
    connect(info, &QAction::triggered, this, &PrgManager::on_info);

    auto* infoQt = new QAction(prgIcon("qt"), tr("Info über &Qt..."), this);
    infoQt->setStatusTip(tr("Info zur Oberflächen-Bibliothek Qt anzeigen"));
    infoQt->setMenuRole(QAction::AboutQtRole);
    connect(infoQt, &QAction::triggered, this, &PrgManager::on_infoQt);

    auto* update = new QAction(tr("&Online-Aktualisierung..."), this);
    update->setStatusTip(tr("Einstellungen zur kostenlosen Online-Aktualisierung"));
    // On macOS Qt may move actions into the application menu, by default judging from their text.
    // NoRole keeps this one in its own menu, while the two above are meant to move.
    update->setMenuRole(QAction::NoRole);
    connect(update, &QAction::triggered, this, &PrgManager::on_update);

    m_actions[ActInfo] = info;
    m_actions[ActInfoQt] = infoQt;
    m_actions[ActUpdate] = update;
    // The indices start at 1, so entry 0 of the four-entry array stays null and the names run from
    // prgAction1 to prgAction3.
    for (int i = ActInfo; i <= ActUpdate; ++i) {
        m_actions[i]->setObjectName(QStringLiteral("prgAction%1").arg(i));
        addShortcutsToToolTip(m_actions[i]);
    }
}

PrgManager::~PrgManager() = default;

QAction* PrgManager::action(int index) const
{
    return index >= ActInfo && index <= ActUpdate ? m_actions[index] : nullptr;
}

void PrgManager::configureUpdater()
{
    if (!m_updater)
        return;
    App* app = App::instance();
    m_updater->setLanguage(app ? app->language() : QStringLiteral("de"));
    m_updater->setProductId(QString::fromLatin1(productCode));
    m_updater->setAppName(QString::fromLatin1(App::productDisplayName));
    m_updater->setParentWidget(prgMainWindow());
    QObject* plugin = m_updater->qobject();
    // The signals and slots are reached by name through the plug-in's QObject, so a wrong name
    // shows up just as a warning at run time. UniqueConnection keeps a second call of this method
    // from connecting twice, which would open the update dialog twice for one find.
    connect(plugin, SIGNAL(updateFound()), plugin, SLOT(showUpdateDialog()), Qt::UniqueConnection);
    connect(plugin, SIGNAL(requestQuit(bool&)), this, SLOT(on_requestQuit(bool&)), Qt::UniqueConnection);
}

void PrgManager::startUpdateCheck()
{
    if (!m_updater)
        return;
    // The plug-in may be gone when the timer fires, so the lambda holds a guarded pointer. With
    // this as the timer's context, the call is also dropped if the manager is destroyed first.
    QPointer<QObject> plugin = m_updater->qobject();
    QTimer::singleShot(kPrgUpdateCheckDelayMs, this, [plugin]() {
        if (plugin)
            QMetaObject::invokeMethod(plugin, "check");
    });
}

QString PrgManager::infoText()
{
    App* app = App::instance();
    const QString title = app ? app->productTitle() : QString::fromLatin1(App::productDisplayName);
    // The text is shown as HTML, so the title is escaped: a "&" in it becomes "&amp;". Passing the
    // three values in one arg call fills the places in one pass, so a "%2" inside the title would
    // not be taken for a placeholder.
    return QStringLiteral("<h3>%1</h3><p>%2</p><p>%3</p>")
        .arg(title.toHtmlEscaped(), tr("Version %1").arg(App::versionString()),
             tr("Notenbibliothek Version %1").arg(Zoreduv::version()));
}

void PrgManager::on_info()
{
    if (ObjManagerInst::isTracking())
        return;
    QMessageBox box(prgMainWindow());
    box.setObjectName(QStringLiteral("PrgInfoBox"));
    box.setWindowTitle(tr("Info über %1").arg(QString::fromLatin1(App::productDisplayName)));
    box.setTextFormat(Qt::RichText);
    box.setText(infoText());
    Gui* gui = Gui::instance();
    if (gui && gui->iconManager())
        box.setIconPixmap(gui->iconManager()->programIcon().pixmap(64, 64));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void PrgManager::on_infoQt()
{
    if (ObjManagerInst::isTracking())
        return;
    QApplication::aboutQt();
}

void PrgManager::on_update()
{
    if (ObjManagerInst::isTracking())
        return;
    // The action stays available without the plug-in, and the user is told why nothing opens.
    if (m_updater) {
        m_updater->showConfigDialog();
        return;
    }
    showCritical(prgMainWindow(), tr("Online-Aktualisierung"),
                 tr("Das Plugin für die Online-Aktualisierung ist nicht verfügbar."));
}

void PrgManager::on_requestQuit(bool& bQuitOk)
{
    QWidget* window = prgMainWindow();
    // close() returns false when the window refuses to close, and the plug-in then gets a refusal.
    // Without a window the answer is false as well.
    bQuitOk = window ? window->close() : false;
}
