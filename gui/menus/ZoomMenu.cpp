/*
 * Sets the zoom of a transcription view, for all axes at once by buttons or per axis by a slider
 * and a spin box. The constructor builds the widgets, derives each button's percentage from its
 * text and then configures the axis rows. setView copies the view's zoom into the controls with
 * signals blocked; the slots find the sending control's index in its list and pass a zoom factor
 * to the view. Those indices tie everything together: a button shares its index with its
 * percentage, and the controls of a row share theirs with the axis number.
 */
#include "menus/ZoomMenu.h"

#include "bars/HelpField.h"
#include "help/IconLabel.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "slider/QSliderX.h"
#include "tools/GuiTools.h"
#include "tools/Tools.h"
#include "views/RecogView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives an empty icon as long as there is no Gui or no icon manager, so the popup can be built
// without them.
QIcon zoomMenuIcon(const char* name)
{
    Gui* gui = Gui::instance();
    return gui && gui->iconManager() ? gui->iconManager()->icon(QLatin1String(name)) : QIcon();
}

} // namespace

ZoomMenu::ZoomMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
{
    // Has to come first: the loop below reads the button texts that retranslateUi sets at the end
    // of setupUi.
    setupUi();
    // The zoom buttons: found by name, each with the number of its text.
    const QRegularExpression buttonName(QRegularExpression::wildcardToRegularExpression(QStringLiteral("buZoom*")));
    for (QObject* child : findChildren<QToolButton*>()) {
        auto* button = qobject_cast<QToolButton*>(child);
        if (!buttonName.match(button->objectName()).hasMatch())
            continue;
        QString text = button->text();
        // Leaves only the digits: "125%" becomes "125" and then the number 125. The space in the
        // set also covers a translated text such as "125 %".
        trimRightChars(text, QStringLiteral(" %"));
        // Both lists grow together, because on_buZoom and setView use one index for the two.
        m_buttons.append(button);
        m_percents.append(text.toInt(nullptr, 10));
    }
    int width = 0;
    // The widest button must be known before any width is fixed, hence the two loops.
    for (QToolButton* button : qAsConst(m_buttons)) {
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, &ZoomMenu::on_buZoom);
        width = std::max(width, button->sizeHint().width());
    }
    for (QToolButton* button : qAsConst(m_buttons))
        button->setFixedWidth(width);

    QVector<QSliderXTick> ticks;
    for (int axis = 0; axis < kAxisCount; ++axis) {
        m_icons[axis]->setIcon(zoomMenuIcon(RecogView::orientationOf(axis) == Qt::Horizontal ? "directionH"
                                                                                              : "directionV"));
        m_labels[axis]->setText(RecogView::zoomKindName(axis) + QLatin1Char(':'));
        VezEdaviv::QSliderX* slider = m_sliders[axis];
        slider->setClickMode(1);
        slider->setRange(0, 1000);
        // The lower bound is 1 / 9.99, the reciprocal of the upper one, so on the logarithmic
        // scale the factor 1.0 lies midway between them.
        slider->setLogRange(0.10010010010010009, 9.99);
        // The ticks are computed once, from the first slider, and shared, which holds only while
        // all sliders have the same range. The position of a tick depends on that range, so both
        // range calls must come before.
        if (ticks.isEmpty()) {
            const auto tick = [slider](double zoom, bool one) {
                QSliderXTick t;
                t.nValue = slider->logValueToPos(zoom);
                t.bFullLength = false;
                if (one) {
                    t.nWidth = 2;
                    t.color = QColor(0, 0, 0, 255);
                }
                return t;
            };
            // Together the two loops and the line between them give 17 ticks in rising order: 1/9
            // to 1/2, then 1, then 2 to 9. Only the tick for 1 is wider and black.
            for (int d = 9; d >= 2; --d)
                ticks.append(tick(1.0 / d, false));
            ticks.append(tick(1.0, true));
            for (int n = 2; n <= 9; ++n)
                ticks.append(tick(n, false));
        }
        slider->setTicks(ticks);
        connect(slider, &QSlider::valueChanged, this, &ZoomMenu::on_slAxis);
        QSpinBox* spin = m_spins[axis];
        // In percent, so 1 to 999 means factors from 0.01 to 9.99. The upper end matches the
        // slider's; the lower end reaches below the slider's of about 0.1.
        spin->setRange(1, 999);
        // Otherwise typing 150 would zoom the view to 1 and 15 percent on the way; now the value
        // is reported once the entry is finished.
        spin->setKeyboardTracking(false);
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &ZoomMenu::on_spAxis);
    }
    const QString ctrl = keySequenceText(Qt::ControlModifier);
    m_hfTotalZoom->setHelpText(tr("<p>Sie können den Gesamt-Zoom auch ändern, indem Sie im Hauptfenster "
                                  "<b>%1+Mausrad</b> betätigen.</p><p><a href='help:///zoom'>Details</a></p>")
                                   .arg(ctrl, 0, QLatin1Char(' ')));
    m_hfAxes->setHelpText(tr("<p>Sie können den Zoom einzelner Achsen auch so ändern:</p><p>- Ziehen Sie die "
                             "<b>Ränder</b> eines Scrollbalkens, oder</p><p>- Bewegen Sie die Maus in eine "
                             "Scrollleiste und betätigen Sie dort <b>%1+Mausrad</b>.</p><p><a "
                             "href='help:///zoom'>Details</a></p>")
                              .arg(ctrl, 0, QLatin1Char(' ')));
    setView(nullptr);
}

ZoomMenu::~ZoomMenu() = default;

void ZoomMenu::setupUi()
{
    setObjectName(QStringLiteral("ZoomMenu"));
    resize(496, 223);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto* total = new QGroupBox(this);
    total->setObjectName(QStringLiteral("groupBox"));
    auto* row = new QHBoxLayout(total);
    const int percents[] = { 10, 25, 50, 75, 100, 125, 150, 200, 400 };
    QVector<QToolButton*> buttons;
    for (int p : percents) {
        // Gaps on both sides set the 100 percent button apart from the smaller and the larger
        // zooms.
        if (p == 100 || p == 125)
            row->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
        auto* b = new QToolButton(total);
        // The number in the name is the source of the button's text, and through it of its
        // percentage, so the name must keep the form of six letters followed by digits.
        b->setObjectName(QStringLiteral("buZoom%1").arg(p));
        row->addWidget(b);
        buttons.append(b);
    }
    grid->addWidget(total, 0, 0);

    const auto helpColumn = [this, grid](int gridRow, const char* name) {
        auto* box = new QVBoxLayout;
        auto* help = new HelpField(this);
        help->setObjectName(QLatin1String(name));
        help->setMinimumSize(16, 16);
        box->addWidget(help);
        // The expanding spacer below keeps the help field at the top of its grid cell.
        box->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
        grid->addLayout(box, gridRow, 1);
        return help;
    };
    m_hfTotalZoom = helpColumn(0, "hfTotalZoom");

    auto* axes = new QGroupBox(this);
    axes->setObjectName(QStringLiteral("groupBox_2"));
    auto* axisGrid = new QGridLayout(axes);
    axisGrid->setObjectName(QStringLiteral("layoutAxes"));
    for (int axis = 0; axis < kAxisCount; ++axis) {
        auto* icon = new VezEdaviv::IconLabel(axes);
        icon->setObjectName(QStringLiteral("icAxis%1").arg(axis));
        icon->setMinimumSize(16, 16);
        auto* label = new QLabel(QStringLiteral("XXX"), axes);
        label->setObjectName(QStringLiteral("lbAxis%1").arg(axis));
        auto* slider = new VezEdaviv::QSliderX(axes);
        slider->setObjectName(QStringLiteral("slAxis%1").arg(axis));
        slider->setOrientation(Qt::Horizontal);
        slider->setTickPosition(QSlider::TicksBelow);
        auto* spin = new QSpinBox(axes);
        spin->setObjectName(QStringLiteral("spAxis%1").arg(axis));
        axisGrid->addWidget(icon, axis, 0, Qt::AlignLeft | Qt::AlignTop);
        axisGrid->addWidget(label, axis, 1, Qt::AlignLeft | Qt::AlignTop);
        axisGrid->addWidget(slider, axis, 2);
        axisGrid->addWidget(spin, axis, 3, Qt::AlignLeft | Qt::AlignTop);
        // Appended in axis order, so that the list index is the axis number that the slots hand to
        // the view.
        m_icons.append(icon);
        m_labels.append(label);
        m_sliders.append(slider);
        m_spins.append(spin);
    }
    grid->addWidget(axes, 1, 0);
    m_hfAxes = helpColumn(1, "hfAxes");

    QWidget* prev = nullptr;
    // Links each widget to the one before it in the tab order; the first call only remembers its
    // widget.
    const auto chain = [&prev](QWidget* w) {
        if (prev)
            setTabOrder(prev, w);
        prev = w;
    };
    for (QToolButton* b : qAsConst(buttons))
        chain(b);
    for (int axis = 0; axis < kAxisCount; ++axis) {
        chain(m_sliders[axis]);
        chain(m_spins[axis]);
    }
    retranslateUi();
}

void ZoomMenu::retranslateUi()
{
    // The results of these two lookups are used unchecked, so the group boxes must keep the object
    // names given in setupUi.
    findChild<QGroupBox*>(QStringLiteral("groupBox"))->setTitle(tr("Gesamt-Zoom"));
    findChild<QGroupBox*>(QStringLiteral("groupBox_2"))->setTitle(tr("Einzelne Achsen"));
    // Cutting the first six characters from "buZoom125" leaves "125", shown as "125%".
    for (QToolButton* b : findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^buZoom\\d+$"))))
        b->setText(tr("%1%").arg(b->objectName().mid(6)));
    for (QSpinBox* s : findChildren<QSpinBox*>())
        s->setSuffix(tr("%"));
}

void ZoomMenu::setView(QObject* view)
{
    m_object = view;
    m_recogView = qobject_cast<RecogView*>(view);
    QVector<int> levels;
    int common = -1;
    bool differs = false;
    if (m_recogView)
        m_recogView->zoomLevels(levels, common, differs);
    // A common level of -1 is treated like a missing view: the popup is disabled and its controls
    // keep their last state.
    if (!m_recogView || common == -1) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QSignalBlocker block(m_buttons[i]);
        // No button is checked when the axes differ, nor when the common level, say 110, is not
        // among the fixed percentages.
        m_buttons[i]->setChecked(m_percents[i] == common && !differs);
    }
    for (int axis = 0; axis < kAxisCount; ++axis) {
        const bool visible = m_recogView->isZoomKindVisible(axis);
        for (QWidget* w : { static_cast<QWidget*>(m_icons[axis]), static_cast<QWidget*>(m_labels[axis]),
                            static_cast<QWidget*>(m_sliders[axis]), static_cast<QWidget*>(m_spins[axis]) })
            w->setVisible(visible);
        // Unblocked, setValue would reach the slots and set the zoom again from the slider's
        // whole-number position, which can only approximate the view's factor.
        const QSignalBlocker b1(m_sliders[axis]);
        const QSignalBlocker b2(m_spins[axis]);
        m_sliders[axis]->setValue(m_sliders[axis]->logValueToPos(m_recogView->zoomFactorOf(axis)));
        // value() gives 0 for an axis missing from levels, which the spin box raises to its
        // minimum of 1.
        m_spins[axis]->setValue(levels.value(axis));
    }
}

void ZoomMenu::on_buZoom()
{
    const int i = m_buttons.indexOf(qobject_cast<QToolButton*>(sender()));
    if (i < 0 || !m_recogView)
        return;
    m_recogView->setZoomAll(m_percents[i] / 100.0);
    // A click toggles a checkable button by itself, so clicking the checked 100% button would
    // uncheck it. Binding again sets the check marks, sliders and spin boxes from the view's
    // actual zoom.
    setView(m_object);
}

void ZoomMenu::on_slAxis()
{
    // Called without a signal, sender() is null; the lists hold no null entry, so the index is -1
    // and nothing happens.
    const int axis = m_sliders.indexOf(qobject_cast<VezEdaviv::QSliderX*>(sender()));
    if (axis < 0 || !m_recogView)
        return;
    m_recogView->setZoom(axis, m_sliders[axis]->posToLogValue(m_sliders[axis]->value()));
}

void ZoomMenu::on_spAxis()
{
    const int axis = m_spins.indexOf(qobject_cast<QSpinBox*>(sender()));
    if (axis < 0 || !m_recogView)
        return;
    // Percent to factor: 150 becomes 1.5. The slider of the axis is not moved here; it follows at
    // the next setView.
    m_recogView->setZoom(axis, m_spins[axis]->value() / 100.0);
}
