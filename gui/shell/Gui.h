#pragma once

#include "app/GuiConfig.h"

#include <QObject>
#include <QPointer>

class CBackgrWorkGroup;
class CBackgrWorkProt;
class MainWindow;

// The GUI object: built after the kernel, owns the main window and the GUI
// managers and runs the stages after start-up.
class Gui : public QObject
{
    Q_OBJECT
public:
    Gui();
    ~Gui() override;

    static Gui* instance() { return s_instance; }

    MainWindow* mainWindow() const;

    GuiConfig guiConfig() const { return m_guiConfig; }
    void setGuiConfig(const GuiConfig& config) { m_guiConfig = config; }

public slots:
    void readSettings();
    void writeSettings();
    void on_afterInit1();
    void on_afterInit2();
    void on_afterInit3();
    void on_fileOpen(const QString& file);
    void on_createBackgrWorkProt(const QString& text, CBackgrWorkProt*& out);
    void on_createBackgrWorkGroup(const QString& text, CBackgrWorkGroup*& out);

signals:
    // A file is to be opened (after start, or handed over by a later start).
    void si_openFile(const QString& file);

private:
    void openFile(const QString& file);

    static Gui* s_instance;
    QPointer<MainWindow> m_mainWindow;
    GuiConfig m_guiConfig;
};
