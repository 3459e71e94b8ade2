#pragma once

#include <QWidget>

class QLabel;

namespace VezEdaviv {
class NewsFeedLabel;
}

// The column at the right of the assistant page: information links (account
// page, help, manual, videos, program page, newsletter) and the news, fetched
// one second after each showing from the address in the setting
// "gui/startSideBar/newsFeedUrl" (none by default).
class StartSideBar : public QWidget
{
    Q_OBJECT
public:
    explicit StartSideBar(QWidget* parent = nullptr);
    ~StartSideBar() override;

    // The rows, for the tests: 0 account, 1 help, 2 manual, 3 videos,
    // 4 program page, 5 newsletter.
    QWidget* infoRow(int index) const { return m_rows[index]; }
    QLabel* infoLabel(int index) const { return m_labels[index]; }
    VezEdaviv::NewsFeedLabel* newsLabel() const { return m_newsFeed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_rows[6] = {};
    QLabel* m_labels[6] = {};
    VezEdaviv::NewsFeedLabel* m_newsFeed = nullptr;
};
