// Loads the update plug-in, shows its settings dialog and then the update
// question (after a check whose fake installer reports an update) on the
// display of the environment, and saves a picture of each as drawn there:
//   updater_render_helper <plug-in file> <installer folder> <picture folder>
// Writes "configDlg.png" and "question.png"; exits with 0 when both exist.
#include "ondUpdaterInterface.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QPluginLoader>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

// Grabs each modal window once it has been shown for a moment, then closes it.
class Grabber : public QObject
{
public:
    explicit Grabber(const QString& folder)
        : m_folder(folder)
    {
        connect(&m_timer, &QTimer::timeout, this, &Grabber::poll);
        m_timer.start(50);
    }
    int saved = 0;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        if (modal == m_done)
            return;
        if (modal != m_seen) {
            m_seen = modal;
            m_ticks = 0;
            return;
        }
        if (++m_ticks < 4) // let it paint
            return;
        const QString name = qobject_cast<QMessageBox*>(modal) ? QStringLiteral("question") : modal->objectName();
        if (modal->grab().save(m_folder + QLatin1Char('/') + name + QStringLiteral(".png")))
            ++saved;
        m_seen = nullptr;
        m_done = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        // The settings dialog first, then the question: both drawn.
        if (saved == 2)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    QString m_folder;
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QPointer<QWidget> m_done;
    int m_ticks = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Between the dialog and the question no window is open.
    app.setQuitOnLastWindowClosed(false);
    if (argc < 4) {
        std::fprintf(stderr, "usage: updater_render_helper <plug-in> <installer folder> <picture folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[3]);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/settings"));

    QPluginLoader loader(QString::fromLocal8Bit(argv[1]));
    QObject* plugin = loader.instance();
    auto* updater = qobject_cast<ondUpdaterInterface*>(plugin);
    if (!updater) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", qPrintable(loader.errorString()));
        return 3;
    }
    QMetaObject::invokeMethod(plugin, "setInstallerDir", Q_ARG(QString, QString::fromLocal8Bit(argv[2])));
    QObject::connect(plugin, SIGNAL(updateFound()), plugin, SLOT(showUpdateDialog()));

    Grabber grabber(folder);
    QTimer::singleShot(0, [updater] {
        updater->showConfigDialog();
        updater->check();
    });
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(4); });
    const int result = app.exec();
    delete plugin;
    if (result != 0)
        return result;
    return grabber.saved == 2 ? 0 : 5;
}
