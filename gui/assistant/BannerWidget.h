#pragma once

#include <QWidget>

class HelpField;
class QLabel;
class QToolButton;

namespace VezEdaviv {
class IconLabel;
}

// The band across the top of the assistant page: program icon and name at
// the left, the maker's logo at the right (a press opens their page) and,
// while a document is open, the note with the button to the main program.
class BannerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BannerWidget(QWidget* parent = nullptr);
    ~BannerWidget() override;

    void setDocOpen(bool open);
    bool isDocOpen() const { return m_docOpen; }

    VezEdaviv::IconLabel* programIconLabel() const { return m_icPrg; }
    QLabel* programLabel() const { return m_lbPrg; }
    VezEdaviv::IconLabel* logoLabel() const { return m_icLogo; }
    QWidget* wizardPart() const { return m_wiWizard; }
    QWidget* wizardButton() const { return m_buWizard; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_docOpen = false;
    VezEdaviv::IconLabel* m_icPrg = nullptr;
    QLabel* m_lbPrg = nullptr;
    QWidget* m_wiWizard = nullptr;
    QLabel* m_lbWizard = nullptr;
    QWidget* m_buWizard = nullptr;
    HelpField* m_hfWizard = nullptr;
    VezEdaviv::IconLabel* m_icLogo = nullptr;
};
