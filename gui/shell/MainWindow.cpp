#include "shell/MainWindow.h"

#include "app/App.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QStatusBar>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    if (App* app = App::instance())
        setWindowTitle(app->productTitle());
    m_centralLabel = new QLabel(this);
    m_centralLabel->setAlignment(Qt::AlignCenter);
    setCentralWidget(m_centralLabel);
    resize(1024, 720);
}

void MainWindow::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::showFile(const QString& file)
{
    m_currentFile = file;
    m_centralLabel->setText(QDir::toNativeSeparators(file));
    statusBar()->showMessage(QDir::toNativeSeparators(file));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Every component writes its settings when the main window closes.
    if (App* app = App::instance())
        emit app->si_writeSettings();
    QMainWindow::closeEvent(event);
}
