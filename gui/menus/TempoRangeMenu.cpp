/*
 * Edits the lowest and highest tempo of a document's beat table and draws a tempo scale, named
 * tempo bands and the tempo curve of the piece beside the controls. setView loads spin boxes and
 * sliders from the table. Each change passes through beginEdit, setRange and endEdit, which count
 * nesting so that a whole slider drag becomes one editor operation. Painting happens in the popup
 * itself, at the places of three empty child widgets, and shares one vertical tempo scale.
 */
#include "menus/TempoRangeMenu.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpBeatTabDrag.h"
#include "slider/QSliderX.h"
#include "views/RecogView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

TempoRangeMenu::TempoRangeMenu(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
    , m_scaleFont(QApplication::font())
    , m_markFont(QApplication::font())
{
    m_markNames = QStringList{ tr("Adagio"), tr("Andante"), tr("Allegro"), tr("Presto"), tr("Prestissimo") };
    // One more entry than there are names: name i covers the range from bound i to bound i + 1, so
    // Andante runs from 80 to 120.
    m_markBounds = { 50, 80, 120, 170, 210, 400 };
    setupUi();
    // The same limits, 50 and 400, are the ends of the painted scale and must change together with
    // it. Setting them before the connects keeps the resulting value changes from reaching the
    // slots.
    for (QSpinBox* sp : { m_spTempo0, m_spTempo1 })
        sp->setRange(50, 400);
    for (VezEdaviv::QSliderX* sl : { m_slTempo0, m_slTempo1 }) {
        sl->setOrientation(Qt::Vertical);
        sl->setRange(50, 400);
        sl->setClickMode(1);
    }
    const QFontMetrics markMetrics(m_markFont);
    int widest = 0;
    // The column must fit the longest name, which depends on font and translation.
    for (const QString& name : qAsConst(m_markNames))
        widest = std::max(widest, markMetrics.horizontalAdvance(name));
    m_wiDescr->setFixedWidth(widest + 10);
    const QFontMetrics scaleMetrics(m_scaleFont);
    // Room for a three-digit label, enough for any tempo up to 400, plus the gaps and the longest
    // tick.
    m_wiScale->setFixedWidth(scaleMetrics.horizontalAdvance(QStringLiteral("999")) + m_labelGap + m_tickGap
                             + m_tickLengths[0] + 1);
    m_wiScale->setFixedHeight(300);
    m_wiCurve->setFixedWidth(400);

    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(m_spTempo0, spinChanged, this, &TempoRangeMenu::on_spTempo);
    connect(m_spTempo1, spinChanged, this, &TempoRangeMenu::on_spTempo);
    for (VezEdaviv::QSliderX* sl : { m_slTempo0, m_slTempo1 }) {
        connect(sl, &VezEdaviv::QSliderX::si_value3Changed, this, &TempoRangeMenu::_on_slTempo_value);
        connect(sl, &QSlider::sliderPressed, this, &TempoRangeMenu::_on_slTempo_pressed);
        connect(sl, &QSlider::sliderReleased, this, &TempoRangeMenu::_on_slTempo_released);
    }
    setEnabled(false);
}

TempoRangeMenu::~TempoRangeMenu()
{
    // An edit still open (the popup closed during a drag) is filed.
    if (m_editDepth > 0) {
        // Drops any nesting still open, so that the single endEdit below counts down to zero and
        // commits.
        m_editDepth = 1;
        endEdit();
    }
}

void TempoRangeMenu::setupUi()
{
    setObjectName(QStringLiteral("TempoRangeMenu"));
    resize(468, 266);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    const auto spin = [this](const char* name) {
        auto* sp = new QSpinBox(this);
        sp->setObjectName(QLatin1String(name));
        return sp;
    };
    const auto slider = [this](const char* name) {
        auto* sl = new VezEdaviv::QSliderX(this);
        sl->setObjectName(QLatin1String(name));
        sl->setOrientation(Qt::Vertical);
        return sl;
    };
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto area = [this](const char* name) {
        auto* w = new QWidget(this);
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_spTempo0 = spin("spTempo0");
    m_label = label("label");
    m_spTempo1 = spin("spTempo1");
    m_label5 = label("label_5");
    m_slTempo0 = slider("slTempo0");
    m_slTempo1 = slider("slTempo1");
    m_wiDescr = area("wiDescr");
    m_wiScale = area("wiScale");
    m_wiCurve = area("wiCurve");
    m_label2 = label("label_2");
    m_label3 = label("label_3");
    m_label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_spTempo0, 0, 0);
    grid->addWidget(m_label, 0, 1);
    grid->addWidget(m_spTempo1, 0, 2);
    grid->addWidget(m_label5, 0, 5);
    grid->addWidget(m_slTempo0, 1, 0);
    grid->addWidget(m_slTempo1, 1, 2);
    grid->addWidget(m_wiDescr, 1, 3);
    grid->addWidget(m_wiScale, 1, 4);
    // Spans two columns, so that the labels for the start and the end of the piece can sit below
    // its left and right edges.
    grid->addWidget(m_wiCurve, 1, 5, 1, 2);
    grid->addWidget(m_label2, 2, 5);
    grid->addWidget(m_label3, 2, 6);
    grid->setColumnStretch(6, 1);
    setTabOrder(m_spTempo0, m_spTempo1);
    setTabOrder(m_spTempo1, m_slTempo0);
    setTabOrder(m_slTempo0, m_slTempo1);
    retranslateUi();
}

void TempoRangeMenu::retranslateUi()
{
    setWindowTitle(tr("Form"));
    m_label->setText(tr("-"));
    m_label5->setText(tr("Tempoverlauf"));
    m_wiScale->setToolTip(tr("bpm = beats per minute = Schläge pro Minute"));
    m_label2->setText(tr("Stückanfang"));
    m_label3->setText(tr("Stückende"));
}

void TempoRangeMenu::setView(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    if (!m_doc) {
        setEnabled(false);
        update();
        return;
    }
    setEnabled(true);
    const BeatTable& beats = m_doc->beatTable();
    // With signals on, each setValue would open an edit and write a range to the document, the
    // first one even pairing a new minimum with an old maximum.
    const QSignalBlocker b0(m_spTempo0);
    const QSignalBlocker b1(m_slTempo0);
    const QSignalBlocker b2(m_spTempo1);
    const QSignalBlocker b3(m_slTempo1);
    m_spTempo0->setValue(beats.minTempo);
    m_slTempo0->setValue(beats.minTempo);
    m_spTempo1->setValue(beats.maxTempo);
    m_slTempo1->setValue(beats.maxTempo);
    update();
}

// ---------------------------------------------------------------- editing

void TempoRangeMenu::beginEdit(bool dragging)
{
    // An edit inside an open one only raises the depth. In a drag the press gives 1, each value
    // change goes to 2 and back to 1, and the release reaches 0 and commits. The dragging argument
    // of the inner call is ignored, so the operation stays in drag mode.
    if (m_editDepth > 0) {
        ++m_editDepth;
        return;
    }
    // Leaves the depth at 0, which makes the matching setRange and endEdit do nothing.
    if (!m_doc || !m_doc->editor())
        return;
    m_changed = false;
    const RecogSel sel = m_view ? m_view->selection() : RecogSel();
    m_op = new RecogOpBeatTabDrag(m_doc, sel);
    m_op->setDragging(dragging);
    m_doc->editor()->beginOp(m_op);
    m_editDepth = 1;
}

void TempoRangeMenu::setRange(int lowest, int highest)
{
    if (m_editDepth == 0 || !m_op || !m_doc)
        return;
    // Only the range is passed; the two null arguments leave out the rest. m_changed holds the
    // answer of the latest call, not a sum over the whole drag.
    m_changed = m_op->setNew(nullptr, lowest, highest, nullptr);
    RecogSel sel;
    // The selection comes back through the pointer and is then given to the view.
    m_doc->editor()->updateOp(m_changed, &sel);
    if (m_view)
        m_view->setSelection(sel, true, 127);
}

void TempoRangeMenu::endEdit()
{
    // A release without an edit that was really opened ends here, so the depth cannot fall below
    // zero.
    if (m_editDepth == 0)
        return;
    if (--m_editDepth > 0)
        return;
    // Cleared before the commit, so that no later call can reach the finished operation through
    // the member. It is not deleted here, as it was handed to the editor in beginOp.
    RecogOpBeatTabDrag* op = m_op;
    m_op = nullptr;
    if (!m_doc || !op)
        return;
    RecogEditor* editor = m_doc->editor();
    if (op->isDragging() && m_changed) {
        // The steps a drag skips run once now.
        op->setDragging(false);
        // updateOp has to come after the drag flag is cleared and before the commit, or the
        // operation would be filed without those steps.
        RecogSel sel;
        editor->updateOp(m_changed, &sel);
        if (m_view)
            m_view->setSelection(sel, true, 127);
    }
    editor->commitOp(tr("Tempobereich"));
    update();
}

void TempoRangeMenu::_on_slTempo_pressed()
{
    // Opens the edit that spans the whole drag; _on_slTempo_released closes it.
    beginEdit(true);
}

void TempoRangeMenu::_on_slTempo_value()
{
    // During a drag this nests in the edit opened by the press. Otherwise it is an edit of its own
    // and commits at once.
    beginEdit(false);
    setRange(m_slTempo0->value(), m_slTempo1->value());
    endEdit();
}

void TempoRangeMenu::_on_slTempo_released()
{
    endEdit();
}

void TempoRangeMenu::on_spTempo()
{
    // Both values are passed whichever box changed, since the operation sets the range as a pair.
    // Each change is a complete edit of its own.
    beginEdit(false);
    setRange(m_spTempo0->value(), m_spTempo1->value());
    endEdit();
}

// ---------------------------------------------------------------- painting

QRect TempoRangeMenu::scaleRect() const
{
    // The child's geometry is relative to this popup, so it can be used directly as coordinates
    // for the popup's own painter.
    return m_wiScale->geometry();
}

QRect TempoRangeMenu::marksRect() const
{
    return m_wiDescr->geometry();
}

QRect TempoRangeMenu::curveRect() const
{
    return m_wiCurve->geometry();
}

void TempoRangeMenu::updateTempoScale()
{
    const QRect r = scaleRect();
    // Takes 400 first, so that the fastest tempo lies at the top, where y is smallest. The maximum
    // keeps the scale at least one pixel long even if the widget has no height.
    m_tempoScale.init(r.top(), std::max(r.top() + r.height(), r.top() + 1), 400.0, 50.0);
}

double TempoRangeMenu::tempoY(double bpm) const
{
    // Builds a scale of its own, so the result does not depend on an earlier paint and this const
    // method leaves m_tempoScale alone. Its ends must match those in updateTempoScale.
    CPixelScale scale;
    const QRect r = scaleRect();
    scale.init(r.top(), std::max(r.top() + r.height(), r.top() + 1), 400.0, 50.0);
    return scale.getPixelF(bpm);
}

void TempoRangeMenu::paintEvent(QPaintEvent*)
{
    // Comes first because all three painters below read m_tempoScale, and the layout may have
    // moved the scale since the last paint.
    updateTempoScale();
    QPainter p(this);
    paintScale(p);
    paintMarks(p);
    paintCurve(p);
}

void TempoRangeMenu::paintScale(QPainter& p)
{
    const QRect r = scaleRect();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(QStringLiteral("#666666")), 1));
    p.setFont(m_scaleFont);
    const QFontMetrics fm(m_scaleFont);
    std::vector<int> pixels;
    std::vector<int> kinds;
    std::vector<double> values;
    int decimals = 0;
    int mainStep = 1;
    m_tempoScale.calcScaleLines(true, true, true, 0, 2, 5, 5 * fm.height(), pixels, kinds, values, decimals,
                                mainStep);
    // The half pixel puts the centre of a line one pixel wide on a pixel's middle; with
    // antialiasing it would otherwise blur over two pixels.
    const double xr = r.x() + r.width() - 0.5;
    p.drawLine(QPointF(xr, r.top()), QPointF(xr, r.top() + r.height()));
    const int labelRight = r.x() + r.width() - (m_labelGap + m_tickLengths[0] + 1);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Clamped because the kind is used as an index for the tick length. Kind 0 marks the main
        // lines, the only ones with a number.
        const int level = std::max(0, std::min(kinds[i], 2));
        const double y = pixels[i] + 0.5;
        p.drawLine(QPointF(xr - m_tickLengths[level], y), QPointF(xr, y));
        if (kinds[i] == 0) {
            const QString text = QString::number(values[i], 'f', decimals);
            // Starts one line height above the tick and is two high, so vertical centring puts the
            // text on the tick. The extra 100 pixels on the left keep a wide number from being cut
            // off.
            const QRect box(r.x() - 100, pixels[i] - fm.height(), labelRight - (r.x() - 100), 2 * fm.height());
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }
    p.restore();
}

void TempoRangeMenu::paintMarks(QPainter& p)
{
    const QRect r = marksRect();
    p.save();
    p.setPen(QPen(QColor(QStringLiteral("#666666")), 1));
    p.setBrush(QColor(QStringLiteral("#ffffff")));
    for (int i = 0; i + 1 < m_markBounds.size() && i < m_markNames.size(); ++i) {
        // y grows downwards, so the upper bound of the tempo range gives the top edge. The pixel
        // taken off at each end keeps neighbouring boxes apart.
        const int top = m_tempoScale.getPixel(m_markBounds[i + 1]) + 1;
        const int bottom = m_tempoScale.getPixel(m_markBounds[i]) - 1;
        const QRect box(r.x(), top, r.width(), std::max(1, bottom - top));
        p.drawRect(box);
        QFont font = m_markFont;
        const QFontMetricsF fm(font);
        // Shrinks the font until its height is 80 % of the box. With a box of 20 pixels and a font
        // 32 high, the limit is 16, so a 10 point font becomes 5 point.
        if (fm.height() > 0.8 * box.height() && box.height() > 0) {
            // Qt reports a point size of -1 for a font set in pixels, so the pixel size is scaled
            // instead.
            const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
            const double scaled = size * 0.8 * box.height() / fm.height();
            if (font.pointSizeF() > 0)
                font.setPointSizeF(std::max(1.0, scaled));
            else
                font.setPixelSize(std::max(1, int(scaled)));
        }
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_markNames[i]);
    }
    p.restore();
}

void TempoRangeMenu::paintCurve(QPainter& p)
{
    const QRect r = curveRect();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(r, QColor(QStringLiteral("#ffffff")));
    if (m_doc) {
        // Bar tempi may lie outside the scale's 50 to 400, and their lines must not run over the
        // neighbouring controls.
        p.setClipRect(r);
        const BeatTable& beats = m_doc->beatTable();
        const double ya = m_tempoScale.getPixelF(beats.maxTempo);
        const double yb = m_tempoScale.getPixelF(beats.minTempo);
        const double top = std::min(ya, yb);
        // At least one pixel, so the band stays visible when lowest and highest tempo are equal.
        const double height = std::max(1.0, std::abs(yb - ya));
        // Qt reads eight hex digits as alpha first: 20 is 32 of 255, a faint tint under the curve.
        p.fillRect(QRectF(r.x(), top, r.width(), height), QColor(QStringLiteral("#200058b0")));
        p.setPen(QPen(QColor(QStringLiteral("#a8a8a8")), 1));
        p.drawLine(QPointF(r.x(), top + 0.5), QPointF(r.x() + r.width(), top + 0.5));
        p.drawLine(QPointF(r.x(), top + height + 0.5), QPointF(r.x() + r.width(), top + height + 0.5));
        beats.barTempoCurve(m_barTimes, m_barTempi);
        const double duration = m_doc->duration();
        // A line needs two points, and a duration of zero would break the division below.
        if (m_barTimes.size() >= 2 && duration > 0.0) {
            const size_t n = std::min(m_barTimes.size(), m_barTempi.size());
            m_curve.resize(int(n) - 1);
            // Pixels per unit of time: at a width of 400 and a duration of 200 it is 2, so a bar
            // at time 50 lies 100 pixels from the left edge.
            const double xScale = r.width() / duration;
            QPointF prev(r.x() + m_barTimes[0] * xScale, m_tempoScale.getPixelF(m_barTempi[0]));
            for (size_t i = 1; i < n; ++i) {
                const QPointF next(r.x() + m_barTimes[i] * xScale, m_tempoScale.getPixelF(m_barTempi[i]));
                m_curve[int(i) - 1] = QLineF(prev, next);
                prev = next;
            }
            // Stroked as separate segments with square ends (which close the
            // corners): a long polyline's joins cost far more than its
            // segments, and at this width nobody sees the difference.
            p.setPen(QPen(QColor(QStringLiteral("#0058b0")), 2, Qt::SolidLine, Qt::SquareCap));
            p.drawLines(m_curve);
        }
    }
    p.restore();
}
