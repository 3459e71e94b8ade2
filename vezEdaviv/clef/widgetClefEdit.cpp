/*
 * Builds a clef chooser widget and a matching clef tool bar, both working on one-byte clef codes
 * whose low three, middle three and top two bits are replaced separately by the form, line and
 * octave choices. The clef buttons carry their code in the dynamic property "data"; a click
 * reaches a slot that reads it back through senderCode, works out a new code and hands it to
 * setClef. setClef brings staff, icons, checks, enabled states and name into step and then emits
 * the change signals. The part slots start from the clef on the staff, so they build on a
 * temporary clef while one is shown.
 */
#include "clef/widgetClefEdit.h"

#include "buttons/myToolButton.h"
#include "clef/ClefGlyphs.h"
#include "clef/widgetnotelines.h"
#include "musictext/MusicGlyphResolver.h"
#include "notes/NoteLib.h"
#include "popup/PanelMenu.h"
#include "popup/TabbedMenu.h"
#include "symbols/SymbolPainter.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace VezEdaviv {

namespace {

// One row for each part, and the column must equal the value the button sets, because setClef uses
// the result of clefEditPartIndex as index into the buttons made from this table. In row 1, for
// example, 79 & 0x38 is 8, which is value 1 in those three bits and column 1. The two zeros in the
// last row are padding beyond its count of 3.
const quint8 clefEditChoiceCodes[3][5] = {{80, 81, 82, 83, 84}, {71, 79, 87, 95, 103}, {22, 86, 150, 0, 0}};
const int clefEditChoiceCount[3] = {5, 5, 3};

QSpacerItem* clefEditSpacer()
{
    return new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The choice index of a part for a clef code, -1 when outside.
int clefEditPartIndex(int part, int code)
{
    const int v = part == 0 ? clefForm(code) : (part == 1 ? clefLine(code) : clefOctave(code));
    return v < clefEditChoiceCount[part] ? v : -1;
}

void clefEditShowInGroup(QButtonGroup* group, int code)
{
    if (!group)
        return;
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted during
    // the loop. A code without a button here then leaves the whole group unchecked.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) {
        const bool match = (group->id(b) & 0xFF) == (code & 0xFF);
        b->setChecked(match);
        // Focus given to the container of the buttons now lands on the button of the current clef.
        if (match && b->parentWidget())
            b->parentWidget()->setFocusProxy(b);
    }
    group->setExclusive(true);
}

} // namespace

// The order is the order on the bar, and the first entry also supplies the bar's icon size and
// initial focus button. A code of 0 would not work here, since the slots take 0 as "no code".
const quint8 widgetClefEdit::toolbarClefs[7] = {88, 152, 81, 73, 74, 83, 92};
const quint8 widgetClefEdit::moreClefs[8] = {24, 96, 97, 89, 65, 82, 138, 66};

widgetClefEdit::widgetClefEdit(QWidget* parent, int layout)
    : QWidget(parent)
{
    // Must come before the header, hint and part name lists of NoteLib are read below.
    NoteLib::init();
    // Of the flag bits the view's constructor tests itself (1, 2 and 8) none is set in 4, so this
    // staff gets no line items, bar-line item or range notes.
    m_staffView = new widgetnotelines(4, this);
    m_staffView->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* vbox = new QVBoxLayout();
    if (layout == 2) {
        grid->addItem(clefEditSpacer(), 1, 0);
        grid->addWidget(m_staffView, 1, 1);
        grid->addItem(clefEditSpacer(), 1, 2);
        grid->addLayout(vbox, 1, 3);
        grid->addItem(clefEditSpacer(), 1, 4);
        auto* preview = new QGroupBox(NoteLib::m_clefDialogHeaders.value(1), this);
        preview->setFlat(true);
        auto* details = new QGroupBox(NoteLib::m_clefDialogHeaders.value(2), this);
        details->setFlat(true);
        grid->addWidget(preview, 0, 0, 1, 3);
        grid->addWidget(details, 0, 3, 1, 2);
    } else if (layout == 1) {
        grid->addItem(clefEditSpacer(), 0, 0);
        grid->addWidget(m_staffView, 0, 1);
        grid->addItem(clefEditSpacer(), 0, 2);
        auto* details = new QGroupBox(NoteLib::m_clefDialogHeaders.value(2), this);
        vbox->setSpacing(0);
        const int top = details->style()->pixelMetric(QStyle::PM_LayoutTopMargin);
        vbox->setContentsMargins(-1, top / 3, -1, -1);
        // Here the vertical layout belongs to the group box, so the widgets added to it later
        // become children of the box; in the other layouts it is nested in the grid.
        details->setLayout(vbox);
        grid->addWidget(details, 0, 3);
        grid->addItem(clefEditSpacer(), 0, 4);
    } else {
        grid->addItem(clefEditSpacer(), 0, 0);
        grid->addWidget(m_staffView, 0, 1);
        grid->addLayout(vbox, 0, 2);
        grid->addItem(clefEditSpacer(), 0, 3);
    }
    m_nameLabel = new QLabel(this);
    m_nameLabel->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_nameLabel, 2, 1, 1, 4);

    typedef void (widgetClefEdit::*ChoiceSlot)();
    const ChoiceSlot choiceSlots[3] = {&widgetClefEdit::setClefFormFromButton, &widgetClefEdit::setClefPosFromButton,
                                 &widgetClefEdit::setClefOctFromButton};
    // The choice buttons are made first, as the part buttons below take over their icon size. Only
    // the line choices (part 1) are painted with a staff.
    for (int part = 0; part < 3; ++part) {
        for (int i = 0; i < clefEditChoiceCount[part]; ++i) {
            myToolButton* b = makeClefButton(clefEditChoiceCodes[part][i], false, part == 1, this);
            connect(b, &QAbstractButton::clicked, this, choiceSlots[part]);
            m_clefButtons[part][i] = b;
        }
    }
    const QStringList* hints[3] = {&NoteLib::m_clefShapeHints, &NoteLib::m_clefPositionHints,
                                   &NoteLib::m_clefOctaveHints};
    for (int part = 0; part < 3; ++part) {
        auto* pb = new QToolButton(this);
        pb->setFocusPolicy(Qt::StrongFocus);
        pb->setToolTip(NoteLib::m_clefPartNames.value(part));
        pb->setText(QStringLiteral(" "));
        pb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pb->setPopupMode(QToolButton::MenuButtonPopup);
        // In MenuButtonPopup mode Qt opens the menu from the arrow alone; this connection makes
        // the main area open it too.
        connect(pb, &QToolButton::clicked, pb, &QToolButton::showMenu);
        pb->setIconSize(m_clefButtons[part][0]->iconSize());
        vbox->addWidget(pb);
        m_partButtons[part] = pb;
        m_partMenus[part].reset(new ButtonPanelMenu(pb, 1));
        if (TabbedMenu* menu = m_partMenus[part]->menu())
            pb->setMenu(menu);
        m_partGroups[part] = new QButtonGroup(this);
        m_partGroups[part]->setExclusive(true);
        for (int i = 0; i < clefEditChoiceCount[part]; ++i) {
            myToolButton* b = m_clefButtons[part][i];
            m_partMenus[part]->addWidget(b, 0);
            b->setCheckable(true);
            b->setToolTip(hints[part]->value(i));
            m_partGroups[part]->addButton(b);
        }
    }
    // The chooser passes keyboard focus on to the form button.
    setFocusProxy(m_partButtons[0]);

    // Hidden until the owner shows it through invisibleBox(); its state goes out with the
    // two-argument signal even while hidden.
    m_invisibleBox = new QCheckBox(tr("unsichtbar"), this);
    m_invisibleBox->hide();
    connect(m_invisibleBox, &QCheckBox::stateChanged, this, &widgetClefEdit::chkInvisible_stateChanged);
    vbox->addWidget(m_invisibleBox);
}

widgetClefEdit::~widgetClefEdit() = default;

// Central update for a stored or a temporary clef. A temporary one leaves m_clef alone, which is
// what lets hideTemporaryClef return to it. The buttons are changed with setChecked, which does
// not emit clicked, so the choice slots are not entered again from here.
void widgetClefEdit::setClef(quint8 code, bool temporary)
{
    m_temporaryShown = temporary;
    if (temporary)
        m_temporaryClef = code;
    else
        m_clef = code;
    m_staffView->setClef(code);

    if (clefForm(code) < 4 && code != 255) {
        for (int part = 0; part < 3; ++part) {
            const int i = clefEditPartIndex(part, code);
            // A part whose value has no button keeps its previous icon and check mark.
            if (i < 0)
                continue;
            myToolButton* b = m_clefButtons[part][i];
            m_partButtons[part]->setIcon(b->icon());
            b->setChecked(true);
            // Keyboard focus entering the menu row goes to the choice now in force.
            m_partMenus[part]->setRowFocusProxy(b, 0);
        }
        m_partButtons[1]->setEnabled(true);
        m_partButtons[2]->setEnabled(true);
    } else {
        // The last form choice stands for "no clef", so its icon goes on all three part buttons,
        // and line and octave are disabled because there is nothing for them to change.
        myToolButton* none = m_clefButtons[0][4];
        for (QToolButton* pb : m_partButtons)
            pb->setIcon(none->icon());
        none->setChecked(true);
        if (code == 255) {
            // For 255 not even "no clef" may stay checked, and the exclusive group would ignore
            // setChecked(false).
            m_partGroups[0]->setExclusive(false);
            none->setChecked(false);
            m_partGroups[0]->setExclusive(true);
        }
        m_partButtons[1]->setEnabled(false);
        m_partButtons[2]->setEnabled(false);
    }
    clefEditShowInGroup(m_toolbarGroup, code);
    clefEditShowInGroup(m_moreGroup, code);
    m_nameLabel->setText(NoteLib::clefName(code));
    if (!temporary)
        emit si_clefChanged(int(code));
    // 1 for checked, 0 for unchecked and -1 for the partial state, meaning undecided.
    int invisible = 0;
    if (m_invisibleBox->checkState() == Qt::Checked)
        invisible = 1;
    else if (m_invisibleBox->checkState() == Qt::PartiallyChecked)
        invisible = -1;
    emit si_clefChanged(int(code), invisible);
}

// Reads the code from an action's data or a button's "data" property. A null sender or a missing
// property gives 0, which the calling slots treat as nothing to set.
int widgetClefEdit::senderCode(QObject* s)
{
    if (auto* a = qobject_cast<QAction*>(s))
        return a->data().toInt();
    return s ? s->property("data").toInt() : 0;
}

// Works only when reached through a signal: in a plain call sender() is null, the code becomes 0
// and nothing happens.
void widgetClefEdit::setClefFromButton()
{
    const int code = senderCode(sender());
    if (code & 0xFF)
        setClef(quint8(code), false);
}

// Stores the clef first, so listeners to si_clefDoubleClicked already find it in clef(). The
// double-click signal goes out even if the sender had no code.
void widgetClefEdit::acceptSelectedClef()
{
    const int code = senderCode(sender());
    if (code & 0xFF)
        setClef(quint8(code), false);
    emit si_clefDoubleClicked();
}

void widgetClefEdit::setClefFromAction()
{
    // sender() still returns the triggering action in this nested call, and senderCode handles
    // both kinds of sender.
    setClefFromButton();
}

void widgetClefEdit::setTemporaryClefFromButton()
{
    const int code = senderCode(sender());
    if (code & 0xFF)
        setClef(quint8(code), true);
}

void widgetClefEdit::setTemporaryClefFromAction()
{
    setTemporaryClefFromButton();
}

// Goes through setClef as not temporary, so both change signals are emitted again with the stored
// code.
void widgetClefEdit::hideTemporaryClef()
{
    if (m_temporaryShown)
        setClef(m_clef, false);
}

// Replaces the low three bits of the shown code. With 88 on the staff, the button with code 81
// gives f = 1 and (88 & 0xF8) | 1 = 89, so line and octave bits survive.
void widgetClefEdit::setClefFormFromButton()
{
    const int data = senderCode(sender());
    if (!(data & 0xFF))
        return;
    const int f = data & 7;
    const int c = m_staffView->clef();
    if (f == (c & 7))
        return;
    // Start codes used when the staff shows 255, which has no line or octave worth keeping. Index
    // 4 is not reached, because f & 4 is handled first.
    static const quint8 forForm[5] = {88, 73, 74, 83, 92};
    int code = 0;
    if (f & 4)
        code = 92;
    else if (c == 255)
        code = forForm[f];
    else
        code = (c & 0xF8) | f;
    setClef(quint8(code), false);
}

// Replaces bits 3 to 5 and keeps the rest. With 88 shown, the button with code 79 gives (88 &
// ~0x38) | (79 & 0x38) = 64 | 8 = 72. While 92 is shown the click is ignored.
void widgetClefEdit::setClefPosFromButton()
{
    const int data = senderCode(sender());
    const int c = m_staffView->clef();
    if (!(data & 0xFF) || c == 92)
        return;
    const int code = (c & ~0x38) | (data & 0x38);
    if (code != c)
        setClef(quint8(code), false);
}

// Replaces the top two bits in the same way: from 88, the button with code 150 gives 24 | 128 =
// 152 and the one with code 22 gives 24.
void widgetClefEdit::setClefOctFromButton()
{
    const int data = senderCode(sender());
    const int c = m_staffView->clef();
    if (!(data & 0xFF) || c == 92)
        return;
    const int code = (c & ~0xC0) | (data & 0xC0);
    if (code != c)
        setClef(quint8(code), false);
}

// The clef stays the same, but setClef sends the new invisible state to the listeners. A temporary
// clef on display is replaced by the stored one.
void widgetClefEdit::chkInvisible_stateChanged(int)
{
    setClef(m_clef, false);
}

// The groups belong to the tool bar and its menu; the chooser merely keeps pointers so that
// setClef can move the check marks.
void widgetClefEdit::setGroups(QButtonGroup* toolbarGroup, QButtonGroup* moreGroup)
{
    m_toolbarGroup = toolbarGroup;
    m_moreGroup = moreGroup;
}

// Without groups the buttons are not checkable, and a chooser given alongside is driven by the bar
// but does not mark its clef there.
QToolBar* widgetClefEdit::makeClefToolbar(QWidget* parent, widgetClefEdit* chooser,
                                          QPair<QButtonGroup*, QButtonGroup*>* groups)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ClefToolbar"));
    bar->setFloatable(false);
    bar->setFocusPolicy(Qt::StrongFocus);
    QButtonGroup* first = groups ? new QButtonGroup(bar) : nullptr;
    QButtonGroup* second = nullptr;

    // The code serves as group id as well as "data" property; clefEditShowInGroup finds the button
    // by that id. The chooser is the receiver of the connections, so they end when it is
    // destroyed.
    auto wire = [chooser](myToolButton* b, QButtonGroup* group, quint8 code) {
        b->setFocusPolicy(Qt::StrongFocus);
        if (chooser) {
            connect(b, &QAbstractButton::clicked, chooser, &widgetClefEdit::setClefFromButton);
            connect(b, &DblToolButton::doubleClicked, chooser, &widgetClefEdit::acceptSelectedClef);
        }
        if (group) {
            b->setCheckable(true);
            group->addButton(b, code);
        }
    };
    bool firstButton = true;
    for (quint8 code : toolbarClefs) {
        myToolButton* b = makeClefButton(code, true, true, bar);
        bar->addWidget(b);
        if (firstButton) {
            bar->setIconSize(b->iconSize());
            bar->setFocusProxy(b);
            firstButton = false;
        }
        wire(b, first, code);
    }
    // 254 is the "..." button. It is not wired to the chooser, as a click should open the menu and
    // not set a clef.
    myToolButton* more = makeClefButton(254, true, false, bar);
    more->setPopupMode(QToolButton::MenuButtonPopup);
    connect(more, &QAbstractButton::clicked, more, &QToolButton::showMenu);
    bar->addWidget(more);
    ButtonPanelMenu panel(more, 1);
    if (TabbedMenu* menu = panel.menu()) {
        more->setMenu(menu);
        // Stays null if the panel has no menu; the extra clef buttons are then left uncheckable,
        // and clefEditShowInGroup accepts the null group.
        if (groups)
            second = new QButtonGroup(menu);
    }
    for (quint8 code : moreClefs) {
        myToolButton* b = makeClefButton(code, true, true, parent);
        panel.addWidget(b, 0);
        wire(b, second, code);
    }
    if (groups) {
        groups->first = first;
        groups->second = second;
        if (chooser)
            chooser->setGroups(first, second);
    }
    return bar;
}

myToolButton* widgetClefEdit::makeClefButton(quint8 code, bool large, bool staff, QWidget* parent)
{
    const ClefIcon icon = paintClefIcon(code, large, staff);
    auto* b = new myToolButton(parent);
    b->setIcon(icon.icon);
    b->setIconSize(icon.size);
    b->setProperty("data", int(code));
    b->setToolTip(icon.toolTip);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QGroupBox* widgetClefEdit::makeClefHeaderBox(QWidget* parent)
{
    NoteLib::init();
    auto* box = new QGroupBox(NoteLib::m_clefDialogHeaders.value(0), parent);
    box->setFlat(true);
    return box;
}

// Paints in device pixels and returns the logical size separately. With a button icon size of 16,
// a large icon is 24 x 48 and a small one 16 x 24; at ratio 2 the large pixmap has 48 x 96 pixels.
ClefIcon widgetClefEdit::paintClefIcon(quint8 code, bool large, bool staff, qreal ratio)
{
    if (ratio <= 0)
        ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const int m = QApplication::style()->pixelMetric(QStyle::PM_ButtonIconSize);
    const int d = int(1.5 * m);
    const QSize logical = large ? QSize(d, 2 * d) : QSize(m, d);
    const int s = large ? d : m;
    const int W = int(logical.width() * ratio);
    const int H = int(logical.height() * ratio);
    QPixmap pm(W, H);
    pm.fill(Qt::transparent);
    QString tip;
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const int form = clefForm(code);
        if (staff) {
            // Centres the middle staff line. For s = 24 and H = 48 at ratio 1 the gap is 4, y0 is
            // 24 - 8 = 16, and the lines lie at 16, 20, 24, 28 and 32.
            const int lineGap = int(s * ratio / 5);
            const int y0 = H / 2 - 2 * lineGap;
            const int e = std::max(1, W / 10);
            p.setPen(QPen(form == 7 ? Qt::black : Qt::gray, ratio));
            for (int i = 0; i < 5; ++i)
                p.drawLine(QLineF(e, y0 + i * lineGap, W - e, y0 + i * lineGap));
            drawClefGlyph(&p, code, W / 2.0, y0, 4 * lineGap, true);
            tip = NoteLib::clefName(code);
        } else if (code == 254) {
            QFont f = QApplication::font();
            // pixelSize() is -1 for a font set in points, so the point size is scaled instead.
            if (f.pixelSize() > 0)
                f.setPixelSize(int(f.pixelSize() * ratio));
            else
                f.setPointSizeF(f.pointSizeF() * ratio);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, W, H), Qt::AlignCenter, QStringLiteral("..."));
            tip = QCoreApplication::translate("VezEdaviv::widgetclefedit", "Mehr...");
        } else if (form == 6) {
            const int S = int(s * ratio);
            // The integer division truncates: S = 16 gives 16 + 10 = 26.
            const int s2 = S + 2 * S / 3;
            p.setPen(Qt::black);
            drawSymbol(&p, QRect(0, 0, W, H), W, H, 72, QString(), nullptr, s2);
            const int octave = clefOctave(code);
            // Octave value 1 is drawn as a diagonal stroke across the symbol; the other values put
            // a glyph in the right half, at the top for 0 and at the bottom otherwise.
            if (octave == 1) {
                QPen pen(mixColors(1, Qt::red, 1, Qt::black), std::max(2, s2 / 20));
                p.setPen(pen);
                p.drawLine(QLineF(W * 0.15, H * 0.85, W * 0.85, H * 0.15));
            } else {
                const MusicGlyph g = resolveMusicGlyph(QStringLiteral("zovadav3"), QChar(octave == 0 ? 0xF07D : 0xF06D));
                QFont f(g.family);
                f.setPixelSize(std::max(1, 13 * s2 / 10));
                p.setFont(f);
                p.setPen(Qt::black);
                p.drawText(QRect(W / 2, 0, W - W / 2, H), (octave == 0 ? Qt::AlignTop : Qt::AlignBottom) | Qt::AlignLeft,
                           QString(g.character));
            }
        } else if (form < 4) {
            p.setPen(Qt::black);
            // The letter advances by two for each form: 'A', 'C', 'E', 'G'. Forms that match no
            // branch, such as 4, leave the icon transparent.
            drawSymbol(&p, QRect(0, 0, W, H), W, H, uint('A' + 2 * form), QString(), nullptr, 0);
        }
    }
    // Set after painting, because a painter on a pixmap with a ratio scales its coordinates, and
    // the sizes above already include it.
    pm.setDevicePixelRatio(ratio);
    return ClefIcon{QIcon(pm), pm, logical, tip};
}

} // namespace VezEdaviv
