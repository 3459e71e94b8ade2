#include "view/TextRunCache.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>

namespace {

// Enough for the glyphs and syllables of many pages; a full cache starts again.
const int kMaxEntries = 4000;

TextRunCache* g_shared = nullptr;   // the library's

// Characters the painter's one-line drawing treats apart (line breaks,
// tabs), and those that may make its text run from the right: without them
// a text is laid out left to right whether the painter's direction is
// left to right or found from the text.
bool hasControlOrRightToLeft(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

TextRunCache* TextRunCache::shared()
{
    return g_shared;
}

void TextRunCache::startShared()
{
    if (!g_shared)
        g_shared = new TextRunCache;
}

void TextRunCache::endShared()
{
    delete g_shared;
    g_shared = nullptr;
}

TextRunCache::TextRunCache()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, &m_context, [this] { clear(); });
}

TextRunCache::~TextRunCache() = default;

const TextRunCache::Runs* TextRunCache::find(QPainter* painter, const QString& text)
{
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter->layoutDirection() == Qt::RightToLeft
        || text.isEmpty() || QThread::currentThread() != m_context.thread())
        return nullptr;
    QPaintDevice* device = painter->device();
    Key key{painter->font(), text, device ? device->logicalDpiY() : 0};
    auto it = m_runs.constFind(key);
    if (it == m_runs.constEnd()) {
        if (m_runs.size() >= kMaxEntries)
            m_runs.clear();
        Runs runs;
        // Lines through or under the text stay with the painter's drawing of them.
        const QFont& font = key.font;
        if (!hasControlOrRightToLeft(text) && !font.underline() && !font.overline() && !font.strikeOut()) {
            QTextLayout layout(text, key.font, device);
            QTextOption option;
            option.setTextDirection(Qt::LeftToRight);
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            if (line.isValid() && layout.lineCount() == 1) {
                runs.runs = layout.glyphRuns().toVector();
                runs.ascent = line.ascent();
                runs.usable = true;
            }
        }
        it = m_runs.insert(key, runs);
    }
    return it->usable ? &it.value() : nullptr;
}

bool TextRunCache::draw(QPainter* painter, const QString& text)
{
    const Runs* runs = find(painter, text);
    if (!runs)
        return false;
    for (const QGlyphRun& run : runs->runs)
        painter->drawGlyphRun(QPointF(0.0, -runs->ascent), run);
    return true;
}

bool TextRunCache::draw(QPainter* painter, const QString& text, double rectTop)
{
    const Runs* runs = find(painter, text);
    // The painter's drawing into a rectangle places a text whose top is not
    // where its ascent puts the baseline on y = 0 (a fallback font's taller
    // line, a top off the font's ascent) by rules of its own.
    if (!runs || rectTop != -runs->ascent)
        return false;
    for (const QGlyphRun& run : runs->runs)
        painter->drawGlyphRun(QPointF(0.0, rectTop), run);
    return true;
}
