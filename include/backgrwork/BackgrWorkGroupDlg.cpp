/*
 * Builds a grid with one progress bar and one status label per step, and updates single rows while
 * the work runs. setProgress repaints and processes events itself, so the window reacts although
 * the caller keeps the GUI thread busy. A cancel request only sets a flag, which setProgress
 * returns to the caller.
 */
#include "backgrwork/BackgrWorkGroupDlg.h"

#include "tools/IncludeIcons.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr double kGroupRepaintInterval = 0.05; // seconds between two repaints of a step
}

BackgrWorkGroupDlg::BackgrWorkGroupDlg(const QVector<QString>& texts, const QString& headerText,
                                       QWidget* parent)
    : QDialog(parent)
{
    m_iconSize = QApplication::style()->pixelMetric(QStyle::PM_ButtonIconSize);
    setWindowTitle(tr("Bitte warten"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* header = new QLabel(headerText, this);
    header->setVisible(!headerText.isEmpty());

    auto* grid = new QGridLayout;
    for (int i = 0; i < texts.size(); ++i) {
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 100);
        bar->setTextVisible(true);
        const QString format = QStringLiteral("  ") + texts[i];
        bar->setFormat(format);
        bar->setValue(1);
        bar->setValue(0);
        const int textWidth = bar->fontMetrics().horizontalAdvance(format);
        // The bar is at least 300 pixels wide and leaves half the text width spare: a 400 pixel
        // text gives 600, a 100 pixel text gives 300.
        bar->setMinimumWidth(std::max(300, roundToInt(1.5 * textWidth)));

        auto* label = new QLabel(QStringLiteral("100%"), this);
        label->setAlignment(Qt::AlignCenter);
        // Measured while the label still holds its widest text, so neither a percentage nor the
        // icon changes the column width later.
        label->setFixedWidth(std::max(label->sizeHint().width(), m_iconSize));
        label->setMinimumHeight(m_iconSize);

        grid->addWidget(bar, i, 0);
        grid->addWidget(label, i, 1);
        m_bars.append(bar);
        m_labels.append(label);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &BackgrWorkGroupDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The "100%" only reserved the width of the labels.
    for (QLabel* label : qAsConst(m_labels))
        label->clear();
}

bool BackgrWorkGroupDlg::setProgress(int index, double x)
{
    const double now = getTime();
    // One time stamp serves all bars, so a step can be skipped because another was just drawn.
    // Exactly 0 and 1 pass regardless, so that a step's start and its final icon are not lost.
    if (x != 0.0 && x != 1.0 && now <= m_lastUpdate + kGroupRepaintInterval)
        return !m_canceled;
    if (index < 0 || index >= m_bars.size())
        return !m_canceled;

    const int p = roundToInt(x * 100);
    m_bars[index]->setValue(p);
    if (x < 1.0)
        m_labels[index]->setText(QStringLiteral("%1%").arg(p));
    else
        m_labels[index]->setPixmap(loadIncludeIcon(QStringLiteral("accept")).pixmap(m_iconSize, m_iconSize));

    repaint();
    // Delivers a waiting click on Cancel, which may set m_canceled before it is returned below.
    QCoreApplication::processEvents();
    m_lastUpdate = now;
    return !m_canceled;
}

// Does not call the base class, so Escape and the window's close button also only request
// cancellation.
void BackgrWorkGroupDlg::reject()
{
    // The dialog stays open until the group finishes.
    m_canceled = true;
}
