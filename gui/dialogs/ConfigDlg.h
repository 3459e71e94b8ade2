#pragma once

#include <QDialog>

struct AppConfig;
struct DisplayManagConfig;
struct DocManagConfig;
struct EditManagConfig;
struct SoundManagConfig;
class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QSettings;
class QStackedWidget;

namespace VezEdaviv {
class GuiDataSync;
}

// The settings dialog: a list of pages on the left, the pages on the right.
// The pages edit the caller's record copies in place; the dialog remembers
// the page it showed last.
class ConfigDlg : public QDialog
{
    Q_OBJECT
public:
    // Item data roles of the page list.
    enum { HeadingRole = Qt::UserRole, PageRole = Qt::UserRole + 1, HelpRole = Qt::UserRole + 2 };

    ConfigDlg(AppConfig* appConfig, DocManagConfig* docConfig, SoundManagConfig* soundConfig,
              DisplayManagConfig* displayConfig, EditManagConfig* editConfig, QWidget* parent = nullptr);
    ~ConfigDlg() override;

    VezEdaviv::GuiDataSync* sync() const { return m_sync; }
    QListWidget* pageList() const { return m_pages; }
    QStackedWidget* stack() const { return m_stack; }
    // The help target of the current item ("config" on a heading).
    QString helpTarget() const;

public slots:
    void activatePage(const QString& pageName);
    void on_liPages(QListWidgetItem* current);
    void on_help();

private:
    QListWidget* m_pages = nullptr;
    QStackedWidget* m_stack = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    VezEdaviv::GuiDataSync* m_sync = nullptr;
    QSettings* m_settings = nullptr;
};
