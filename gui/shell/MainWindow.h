#pragma once

#include <QMainWindow>

class QLabel;

// The program's main window.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Brings the window to the front: not minimised, active and raised.
    void bringToFront();

    // The file the window shows; empty while none is open.
    QString currentFile() const { return m_currentFile; }
    void showFile(const QString& file);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_centralLabel = nullptr;
    QString m_currentFile;
};
