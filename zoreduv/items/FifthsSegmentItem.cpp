/*
 * Draws one key of the ring and turns its selection into the scene's chosen key. The constructor
 * does all the geometry: it builds the segment's path, takes the item's rectangle from it, and
 * hangs a disc and text labels under the item as children. After that paint() just fills the path,
 * while itemChange() recolours disc and label and hands the key to the scene. Two sign conventions
 * meet here: the constructor works with the negated key, where sharps are negative, while m_fifths
 * and data(0) hold sharps as positive.
 */
#include "items/FifthsSegmentItem.h"

#include "items/FifthsGraphicsScene.h"
#include "notes/NoteLib.h"
#include "view/GraphicsCharsItem.h"

#include <QBrush>
#include <QCoreApplication>
#include <QGraphicsEllipseItem>
#include <QPainter>
#include <QPen>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace {

// In item units, so the disc keeps this size whatever ring diameters are passed.
constexpr double kDiscDiameter = 28.0;
constexpr double kLabelBaseline = 0.3;   // of the label height, below the label's centre

// One colour component between base and target by |n| sevenths (rounded as
// the integer division of the colour table does, towards zero).
int fifthsComponent(int n, int base, int target)
{
    // With a falling component the truncation works upwards: from 240 to 100, |n| = 1 gives -137 /
    // 7 = -19 and so 221, and |n| = 7 gives -977 / 7 = -139 and so 101.
    return (std::abs(n) * (target - base) + 3) / 7 + base;
}

// Entry i of a name table; empty when the table is shorter.
QString tableEntry(const QStringList& table, int i)
{
    return i >= 0 && i < table.size() ? table.at(i) : QString();
}

} // namespace

QColor FifthsSegmentItem::segmentColor(int negFifths)
{
    const int base[3] = {240, 240, 240};
    const int sharps[3] = {100, 100, 240};
    const int flats[3] = {240, 100, 100};
    const int* target = negFifths < 0 ? sharps : flats;
    return QColor(fifthsComponent(negFifths, base[0], target[0]), fifthsComponent(negFifths, base[1], target[1]),
                  fifthsComponent(negFifths, base[2], target[2]));
}

FifthsSegmentItem::FifthsSegmentItem(QGraphicsScene* scene, int negFifths, QFont font, QColor highlight,
                                     double outer, double inner, QSize labelSize, bool shortNames,
                                     QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_fifths(-negFifths)
    , m_scene(qobject_cast<FifthsGraphicsScene*>(scene))
    , m_fillColor(segmentColor(negFifths))
    , m_highlightColor(highlight)
{
    const int n = negFifths;
    setFlags(ItemIsSelectable | ItemClipsToShape);

    // Texts: the number of accidentals and the key names, index 0 = 7 sharps.
    VezEdaviv::NoteLib::init();
    // The list is translated as one string, so a translation has to keep fifteen entries in this
    // order; with fewer, tableEntry() leaves the last labels empty.
    const QStringList labels = QCoreApplication::translate(
                                   "FifthsSegmentItem", "7♯,6♯,5♯,4♯,3♯,2♯,♯,0,♭,2♭,3♭,4♭,5♭,6♭,7♭")
                                   .split(QLatin1Char(','));
    const QStringList& majorNames =
        shortNames ? VezEdaviv::NoteLib::m_keyNamesMajorShort : VezEdaviv::NoteLib::m_keyNamesMajor;
    const QStringList& minorNames =
        shortNames ? VezEdaviv::NoteLib::m_keyNamesMinorShort : VezEdaviv::NoteLib::m_keyNamesMinor;
    const int index = n + 7;

    // The ring segment: 30 degrees from a (Qt's angles, counter-clockwise
    // from three o'clock); the enharmonic keys share their sector's halves.
    const double middle = (outer + inner) / 2.0;
    const QRectF outerRect(-outer / 2.0, -outer / 2.0, outer, outer);
    const QRectF middleRect(-middle / 2.0, -middle / 2.0, middle, middle);
    const QRectF innerRect(-inner / 2.0, -inner / 2.0, inner, inner);
    // n = 0 spans 75 to 105 degrees, centred on the top; one sharp (n = -1) spans 45 to 75, one
    // step clockwise. Seven sharps start at -135, the same direction as the 225 of five flats, so
    // those two share a sector.
    const double a = (n + 2) * 30 + 15;
    const QRectF& farRect = n < 5 ? outerRect : middleRect;
    const QRectF& nearRect = n <= -5 ? middleRect : innerRect;
    m_path.arcMoveTo(farRect, a);
    m_path.arcTo(farRect, a, 30.0);
    // The negative sweep runs back along the near arc. arcTo() itself adds the straight edge
    // between the arcs, and closeSubpath() the other one.
    m_path.arcTo(nearRect, a + 30.0, -30.0);
    m_path.closeSubpath();
    m_rect = m_path.boundingRect();

    // The label on its disc.
    double r = middle / 2.0;
    // outer, middle and inner are diameters, so a quarter of the sum of two is the radius midway
    // between them.
    if (n <= -5)
        r = (outer + middle) / 4.0;
    else if (n >= 5)
        r = (inner + middle) / 4.0;
    // The angle of the segment's middle, clockwise from nine o'clock: n = 3 gives 0 and the point
    // (-r, 0), n = 0 gives a quarter turn and (0, -r), the top.
    const double t = (6 - 2 * n) * M_PI / 12.0;
    const QPointF centre(-r * std::cos(t), -r * std::sin(t));
    const double baseline = kLabelBaseline * labelSize.height();
    m_disc = new QGraphicsEllipseItem(centre.x() - kDiscDiameter / 2.0, centre.y() - kDiscDiameter / 2.0,
                                      kDiscDiameter, kDiscDiameter, this);
    m_disc->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    m_disc->setPen(Qt::NoPen);
    m_label = new GraphicsCharsItem(tableEntry(labels, index), centre.x(), centre.y() + baseline, font, Qt::black,
                                    Qt::AlignHCenter, this, false);

    // The key names on the keys of at most four accidentals.
    if (n >= -4 && n <= 4) {
        // Five ninths of the way from the middle radius to the ring's edge. Diameters 180 and 90
        // put the number at 67.5, the major name at 80 and the minor name at 55.
        const double rMajor = (5.0 * outer + 4.0 * middle) / 18.0;
        const double rMinor = (5.0 * inner + 4.0 * middle) / 18.0;
        new GraphicsCharsItem(tableEntry(majorNames, index), -rMajor * std::cos(t),
                              -rMajor * std::sin(t) + baseline, font, Qt::black, Qt::AlignHCenter, this, false);
        new GraphicsCharsItem(tableEntry(minorNames, index), -rMinor * std::cos(t),
                              -rMinor * std::sin(t) + baseline, font, Qt::black, Qt::AlignHCenter, this, false);
    }
    // The scene's stepFifths() reads this from the selected item as the key to step from.
    setData(0, m_fifths);
}

FifthsSegmentItem::~FifthsSegmentItem() = default;

void FifthsSegmentItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(m_fillColor, Qt::SolidPattern));
    painter->drawPath(m_path);
    painter->restore();
}

QVariant FifthsSegmentItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This notification comes before the item's own selected state changes, so clearSelection()
    // deselects the other segments and not this one. Deselecting restores the colours without a
    // report, so the scene keeps its last key.
    if (change == ItemSelectedChange) {
        if (value.toBool()) {
            // At most one key is selected.
            if (QGraphicsScene* s = scene())
                s->clearSelection();
            m_disc->setBrush(QBrush(m_highlightColor, Qt::SolidPattern));
            m_label->setColor(Qt::white);
            if (m_scene)
                m_scene->setFifths(m_fifths);
        } else {
            m_disc->setBrush(QBrush(Qt::white, Qt::SolidPattern));
            m_label->setColor(Qt::black);
        }
    }
    return QGraphicsItem::itemChange(change, value);
}
