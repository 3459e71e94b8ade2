/*
 * Implements a font value whose colour and count sit in a shared block, copied when a setter
 * changes a shared one, while the QFont is a plain member. Equality looks at font and colour, and
 * fontCache uses it to merge entries. Ordering compares description texts, which leave out the
 * colour, so two unequal fonts may both be not less than the other.
 */
#include "layout/ScoreFont.h"

#include "base/LibraryContext.h"
#include "layout/FontTable.h"
#include "model/ModelUtilities.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QSharedData>

class ScoreFontData : public QSharedData
{
public:
    // A default QColor is invalid, which makes a default-constructed ScoreFont invalid too.
    QColor color;
    int count = 0;
};

ScoreFont::ScoreFont()
    : d(new ScoreFontData)
{
}

ScoreFont::ScoreFont(const QFont& f, const QColor& color, int count)
    : font(f), d(new ScoreFontData)
{
    d->color = color;
    d->count = count;
}

// Defaulted here rather than in the header because QSharedDataPointer needs the complete
// ScoreFontData to copy or delete it.
ScoreFont::ScoreFont(const ScoreFont& other) = default;
ScoreFont::~ScoreFont() = default;
ScoreFont& ScoreFont::operator=(const ScoreFont& other) = default;

QColor ScoreFont::color() const
{
    return d->color;
}

void ScoreFont::setColor(const QColor& color)
{
    d->color = color;   // non-const access detaches
}

int ScoreFont::count() const
{
    return d->count;
}

void ScoreFont::setCount(int count)
{
    d->count = count;
}

bool ScoreFont::isValid() const
{
    return d->color.isValid();
}

bool ScoreFont::operator==(const ScoreFont& other) const
{
    return d->color == other.d->color && font == other.font;
}

bool ScoreFont::operator<(const ScoreFont& other) const
{
    // This is text order, not size order: "Arial, 10 pt" comes before "Arial, 9 pt". Invalid fonts
    // have an empty text and sort first.
    return description() < other.description();
}

QString ScoreFont::description() const
{
    if (!isValid())
        return QString();
    QString text = font.family();
    // The size is filled into the literal before appending, so a "%1" in a family name stays
    // untouched.
    text += QStringLiteral(", %1 pt").arg(QString::number(font.pointSizeF(), 'g'));
    const QString comma = QStringLiteral(", ");
    if (font.weight() > 57)
        text += comma + QCoreApplication::translate("ScoreFont", "fett", "Font Style");
    if (font.style() != QFont::StyleNormal)
        text += comma + QCoreApplication::translate("ScoreFont", "kursiv", "Font Style");
    if (font.underline())
        text += comma + QCoreApplication::translate("ScoreFont", "unterstrichen", "Font Style");
    if (font.strikeOut())
        text += comma + QCoreApplication::translate("ScoreFont", "durchgestrichen", "Font Style");
    return text;
}

QIcon ScoreFont::icon() const
{
    const QColor c = d->color;
    // The comparison includes alpha, so a translucent black still gets an icon.
    if (!c.isValid() || c == QColor(Qt::black))
        return QIcon();
    QPixmap pixmap(112, 112);
    // A new pixmap has undefined content; the fill leaves a clear border of 7 pixels around the
    // square (7 + 98 + 7 = 112).
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon.
        QPainter painter(&pixmap);
        painter.fillRect(QRect(7, 7, 98, 98), c);
    }
    return QIcon(pixmap);
}

QColor ScoreFont::colorFromRef(int colorRef)
{
    return colorFromBGR(colorRef, 255);
}

QList<ScoreFont> ScoreFont::fontCache(const QList<ScoreFont>& tableEntries)
{
    QList<ScoreFont> fonts;
    for (const ScoreFont& entry : tableEntries) {
        // Entries keep the order of first appearance: equal ones with counts 2 and 3 become one
        // with 5. setCount detaches the shared data, so tableEntries keeps its own counts.
        const int found = fonts.indexOf(entry);
        if (found >= 0)
            fonts[found].setCount(fonts.at(found).count() + entry.count());
        else
            fonts.append(entry);
    }
    return fonts;
}

QList<ScoreFont> ScoreFont::fontCache()
{
    const LibraryContext* impl = LibraryContext::instance();
    return impl ? impl->fontTable().ToScoreFonts() : QList<ScoreFont>();
}
