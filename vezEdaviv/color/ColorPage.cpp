/*
 * Builds the colour page and keeps its widgets in step with one QColor owned elsewhere. A user
 * action reaches a slot, which writes the new value through m_color and calls report(); the sync
 * object's si_updateGui leads back to on_updateGui(), which copies the colour into the widgets
 * with their signals blocked. Until setData() supplies both a sync object and a colour, the
 * editing slots do nothing. The flags decide which parts are visible or enabled and do not touch
 * the colour.
 */
#include "color/ColorPage.h"

#include "binder/GuiDataSync.h"
#include "color/ColorBox.h"
#include "color/ColorGrid.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace VezEdaviv {

namespace {

template <class W>
W* colorPageMake(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Runs f while o emits nothing, then restores the earlier blocking state rather than just
// unblocking, so a caller that had already blocked o keeps its block.
void colorPageBlocked(QObject* o, const std::function<void()>& f)
{
    const bool was = o->blockSignals(true);
    f();
    o->blockSignals(was);
}

} // namespace

// Creates the widgets as children of page, which therefore owns them; the form merely stores
// pointers. The grid holds two sets of captions, those in column 0 beside the content and those in
// rows 0, 3 and 5 above it, and applyFlags() picks between them.
void ColorPageForm::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("VezEdaviv__ColorPage"));
    page->resize(401, 285);
    mainLayout = new QVBoxLayout(page);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    lbTBMode0 = colorPageMake<QLabel>(page, "lbTBMode0");
    gridLayout->addWidget(lbTBMode0, 0, 1);
    cbAlpha128 = colorPageMake<QCheckBox>(page, "cbAlpha128");
    gridLayout->addWidget(cbAlpha128, 1, 1);
    lbLRMode0 = colorPageMake<QLabel>(page, "lbLRMode0");
    gridLayout->addWidget(lbLRMode0, 2, 0);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    colbCurr = colorPageMake<ColorBox>(page, "colbCurr");
    horizontalLayout->addWidget(colbCurr);
    // A widget instead of a spacer item, so that applyFlags() can hide the gap together with its
    // neighbours.
    wiSpace = colorPageMake<QWidget>(page, "wiSpace");
    wiSpace->setFixedSize(20, 10);
    horizontalLayout->addWidget(wiSpace);
    lbTranparenz = colorPageMake<QLabel>(page, "lbTranparenz");
    horizontalLayout->addWidget(lbTranparenz);
    slAlpha = colorPageMake<QSlider>(page, "slAlpha");
    slAlpha->setOrientation(Qt::Horizontal);
    // Matches the range of QColor::alpha(), so slider values and alpha need no conversion.
    slAlpha->setRange(0, 255);
    slAlpha->setValue(255);
    slAlpha->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalLayout->addWidget(slAlpha, 1);
    horizontalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout, 2, 1);

    lbTBMode1 = colorPageMake<QLabel>(page, "lbTBMode1");
    gridLayout->addWidget(lbTBMode1, 3, 1);
    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    // Moves the caption down 5 pixels from the top edge of the grid beside it.
    verticalLayout_2->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    lbLRMode1 = colorPageMake<QLabel>(page, "lbLRMode1");
    lbLRMode1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    verticalLayout_2->addWidget(lbLRMode1);
    gridLayout->addLayout(verticalLayout_2, 4, 0);
    colgrBase = colorPageMake<ColorGrid>(page, "colgrBase");
    colgrBase->setFocusPolicy(Qt::StrongFocus);
    gridLayout->addWidget(colgrBase, 4, 1);

    lbTBMode2 = colorPageMake<QLabel>(page, "lbTBMode2");
    gridLayout->addWidget(lbTBMode2, 5, 1);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    lbLRMode2 = colorPageMake<QLabel>(page, "lbLRMode2");
    lbLRMode2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    verticalLayout->addWidget(lbLRMode2);
    gridLayout->addLayout(verticalLayout, 6, 0);
    colgrCustom = colorPageMake<ColorGrid>(page, "colgrCustom");
    colgrCustom->setFocusPolicy(Qt::StrongFocus);
    gridLayout->addWidget(colgrCustom, 6, 1);
    mainLayout->addLayout(gridLayout);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    buBlack = colorPageMake<QPushButton>(page, "buBlack");
    horizontalLayout_2->addWidget(buBlack);
    buWhite = colorPageMake<QPushButton>(page, "buWhite");
    horizontalLayout_2->addWidget(buWhite);
    buTransparent = colorPageMake<QPushButton>(page, "buTransparent");
    horizontalLayout_2->addWidget(buTransparent);
    buOther = colorPageMake<QPushButton>(page, "buOther");
    horizontalLayout_2->addWidget(buOther);
    horizontalLayout_2->addItem(new QSpacerItem(20, 13, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mainLayout->addLayout(horizontalLayout_2);
    mainLayout->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The mnemonic marked by & in a label's text moves the focus to its buddy, since a label takes
    // no input itself.
    lbTranparenz->setBuddy(slAlpha);
    lbLRMode1->setBuddy(colgrBase);
    lbLRMode2->setBuddy(colgrCustom);
    // Each call places the second widget after the first, so the chain has to be built from front
    // to back.
    QWidget::setTabOrder(colgrBase, colgrCustom);
    QWidget::setTabOrder(colgrCustom, buBlack);
    QWidget::setTabOrder(buBlack, buWhite);
    QWidget::setTabOrder(buWhite, buTransparent);
    QWidget::setTabOrder(buTransparent, buOther);
    QWidget::setTabOrder(buOther, cbAlpha128);
    QWidget::setTabOrder(cbAlpha128, slAlpha);
    // Comes last because it sets texts on widgets that must already exist.
    retranslateUi(page);
}

// Sets texts and nothing else, so it can be repeated after a language change. The German source
// texts and the context string are the lookup keys for translations; changing either loses the
// match.
void ColorPageForm::retranslateUi(QWidget* page)
{
    const char* ctx = "VezEdaviv::ColorPage";
    page->setWindowTitle(QCoreApplication::translate(ctx, "Form"));
    lbTBMode0->setText(QCoreApplication::translate(ctx, "Aktuelle Farbe:"));
    cbAlpha128->setText(QCoreApplication::translate(ctx, "&Halbtransparent"));
    lbLRMode0->setText(QCoreApplication::translate(ctx, "Aktuelle Farbe:"));
    lbTranparenz->setText(QCoreApplication::translate(ctx, "&Transparenz:"));
    lbTBMode1->setText(QCoreApplication::translate(ctx, "Grundfarben:"));
    lbLRMode1->setText(QCoreApplication::translate(ctx, "&Grundfarben:"));
    lbTBMode2->setText(QCoreApplication::translate(ctx, "Benutzerdefinierte Farben:"));
    lbLRMode2->setText(QCoreApplication::translate(ctx, "&Benutzerdefinierte\nFarben:"));
    buBlack->setText(QCoreApplication::translate(ctx, "&Schwarz"));
    buWhite->setText(QCoreApplication::translate(ctx, "&Weiß"));
    buTransparent->setText(QCoreApplication::translate(ctx, "&Ungefüllt"));
    buOther->setText(QCoreApplication::translate(ctx, "A&ndere..."));
}

ColorPage::ColorPage(QWidget* parent)
    : QWidget(parent)
    , m_ui(new ColorPageForm)
{
    m_ui->setupUi(this);
    // The form's slots, by object name.
    connect(m_ui->buBlack, &QPushButton::clicked, this, &ColorPage::on_buBlack_clicked);
    connect(m_ui->buWhite, &QPushButton::clicked, this, &ColorPage::on_buWhite_clicked);
    connect(m_ui->buTransparent, &QPushButton::clicked, this, &ColorPage::on_buTransparent_clicked);
    connect(m_ui->buOther, &QPushButton::clicked, this, &ColorPage::on_buOther_clicked);
    connect(m_ui->cbAlpha128, &QCheckBox::toggled, this, &ColorPage::on_cbAlpha128_toggled);
    m_ui->buWhite->hide();
    applyFlags();
    // The invalid colour equals no valid cell, so neither grid marks a cell as chosen before a
    // colour is bound.
    m_ui->colgrBase->setCurrColor(QColor());
    m_ui->colgrCustom->setCurrColor(QColor());
    fillBaseGrid();
    fillCustomGrid();
    // Connected after the grids and the slider got their starting values, so the setup does not
    // reach the slots.
    connect(m_ui->colgrBase, &ColorGrid::si_currColorChanged, this, &ColorPage::on_currColorChanged);
    connect(m_ui->colgrCustom, &ColorGrid::si_currColorChanged, this, &ColorPage::on_currColorChanged);
    connect(m_ui->slAlpha, &QSlider::valueChanged, this, &ColorPage::on_alphaChanged);
}

ColorPage::~ColorPage() = default;

// Stores the pointer, not a copy: the colour must outlive the binding. A null color unbinds the
// page.
void ColorPage::setData(GuiDataSync* sync, QColor* color)
{
    // Keeps the rule that a non-null m_color implies a non-null m_sync; report() relies on it and
    // does not test m_sync.
    if (!sync)
        color = nullptr;
    m_sync = sync;
    m_color = color;
    // UniqueConnection keeps a repeated call with the same sync object from running on_updateGui()
    // twice per signal.
    if (m_sync)
        connect(m_sync, &GuiDataSync::si_updateGui, this, &ColorPage::on_updateGui, Qt::UniqueConnection);
    if (m_color)
        on_updateGui();
}

void ColorPage::setFlags(int flags)
{
    if (flags == m_flags)
        return;
    m_flags = flags;
    applyFlags();
}

void ColorPage::applyFlags()
{
    ColorPageForm& ui = *m_ui;
    const bool above = m_flags & LabelsAbove;
    const bool noCurrent = m_flags & NoCurrentRow;
    // NoCurrentRow alone also moves the grid captions above. The default flags 36 = ShowBlack +
    // ShowOther give captions on the left and two buttons.
    const bool leftLabels = !above && !noCurrent;
    ui.lbLRMode0->setVisible(leftLabels && !noCurrent);
    ui.lbLRMode1->setVisible(leftLabels);
    ui.lbLRMode2->setVisible(leftLabels);
    ui.lbTBMode0->setVisible(above && !noCurrent);
    ui.lbTBMode1->setVisible(!leftLabels);
    ui.lbTBMode2->setVisible(!leftLabels);
    ui.colbCurr->setVisible(!noCurrent);
    ui.buBlack->setVisible(m_flags & ShowBlack);
    ui.buWhite->setVisible(m_flags & ShowWhite);
    ui.buTransparent->setVisible(m_flags & ShowTransparent);
    ui.buOther->setVisible(m_flags & ShowOther);
    ui.lbTranparenz->setVisible(m_flags & ShowAlpha);
    ui.slAlpha->setVisible(m_flags & ShowAlpha);
    ui.cbAlpha128->setVisible(m_flags & ShowAlpha128);
    // The gap separates the current colour from the slider, so it needs both to be shown.
    ui.wiSpace->setVisible((m_flags & ShowAlpha) && !noCurrent);
    // The Disable flags grey parts out but leave them visible.
    const bool base = !(m_flags & DisableBase);
    ui.lbLRMode1->setEnabled(base);
    ui.lbTBMode1->setEnabled(base);
    ui.colgrBase->setEnabled(base);
    const bool custom = !(m_flags & DisableCustom);
    ui.lbLRMode2->setEnabled(custom);
    ui.lbTBMode2->setEnabled(custom);
    ui.colgrCustom->setEnabled(custom);
    ui.buOther->setEnabled(!(m_flags & DisableOther));
}

void ColorPage::fillBaseGrid()
{
    m_ui->colgrBase->setGridSize(8, 6);
    // The index runs down a column before moving right: i = 13 goes to column 2, row 1.
    for (int i = 0; i < 48; ++i)
        m_ui->colgrBase->setCellColor(i / 6, i % 6, QColorDialog::standardColor(i));
}

// Also runs after the colour dialog closes. The grid size is the same then, so setGridSize() keeps
// the cells and just the changed colours are replaced.
void ColorPage::fillCustomGrid()
{
    m_ui->colgrCustom->setGridSize(8, 2);
    // Filled by columns of two: i = 5 goes to column 2, row 1.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        m_ui->colgrCustom->setCellColor(i / 2, i % 2, QColorDialog::customColor(i));
}

// Signals are blocked because the slots would treat these updates as user edits. With alpha 60,
// for example, the box becomes checked, and its toggled signal would overwrite the alpha with 128.
void ColorPage::on_updateGui()
{
    if (!m_color)
        return;
    const QColor c = *m_color;
    m_ui->colbCurr->setCurrColor(c);
    colorPageBlocked(m_ui->colgrBase, [&] { m_ui->colgrBase->setCurrColor(c); });
    colorPageBlocked(m_ui->colgrCustom, [&] { m_ui->colgrCustom->setCurrColor(c); });
    colorPageBlocked(m_ui->slAlpha, [&] { m_ui->slAlpha->setValue(c.alpha()); });
    colorPageBlocked(m_ui->cbAlpha128, [&] { m_ui->cbAlpha128->setChecked(c.alpha() != 0 && c.alpha() != 255); });
}

// Callers test m_color first, which guarantees m_sync, and write the new colour before calling, so
// that receivers read the finished value.
void ColorPage::report()
{
    m_sync->emitGuiChanged(this);
    m_sync->updateGui();
}

// Serves both grids. The cell's alpha is taken over too, so a pick replaces a transparency set
// earlier.
void ColorPage::on_currColorChanged(const QColor& c)
{
    if (!m_color)
        return;
    *m_color = c;
    report();
}

void ColorPage::on_alphaChanged(int alpha)
{
    // An unchanged alpha is not reported.
    if (!m_color || alpha == m_color->alpha())
        return;
    m_color->setAlpha(alpha);
    report();
}

void ColorPage::on_buBlack_clicked()
{
    if (!m_color)
        return;
    *m_color = QColor(0, 0, 0, 255);
    report();
}

void ColorPage::on_buWhite_clicked()
{
    if (!m_color)
        return;
    *m_color = QColor(255, 255, 255, 255);
    report();
}

// White with alpha 0 is a valid colour, distinct from the invalid QColor().
void ColorPage::on_buTransparent_clicked()
{
    if (!m_color)
        return;
    *m_color = QColor(255, 255, 255, 0);
    report();
}

void ColorPage::on_cbAlpha128_toggled(bool checked)
{
    if (!m_color)
        return;
    // Unchecking makes the colour opaque; an alpha such as 60, which also shows as checked, is not
    // restored.
    m_color->setAlpha(checked ? 128 : 255);
    report();
}

void ColorPage::on_buOther_clicked()
{
    if (!m_color)
        return;
    QColorDialog::ColorDialogOptions options = QColorDialog::DontUseNativeDialog;
    if (m_flags & ShowAlpha)
        options |= QColorDialog::ShowAlphaChannel;
    // Blocks in its own event loop, during which setData() may rebind the page; hence the second
    // test of m_color below.
    const QColor chosen = QColorDialog::getColor(*m_color, this, QString(), options);
    // Done before the test for cancelling, because custom colours defined in the dialog remain
    // even when no colour is chosen.
    fillCustomGrid();
    if (!chosen.isValid() || !m_color)
        return;
    *m_color = chosen;
    report();
}

} // namespace VezEdaviv
