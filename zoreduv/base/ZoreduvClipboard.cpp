/*
 * Asks the system clipboard which kinds of data it offers, without fetching the data itself. The
 * library's formats and the SVG search go through hasFormat(), while hasImage() uses Qt's own
 * image test. Nothing is cached, so an answer holds only for the moment of the call.
 */
#include "base/ZoreduvClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QString ZoreduvClipboard::notesFormat()
{
    return QStringLiteral("zrd3notesXML");
}

QString ZoreduvClipboard::sectionsFormat()
{
    return QStringLiteral("zrd3sectionsXML");
}

QString ZoreduvClipboard::drawObjsFormat()
{
    return QStringLiteral("zrd3drawXML");
}

bool ZoreduvClipboard::hasFormat(const QString& format)
{
    // Either the clipboard or its data may be null, which counts as nothing offered.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(format);
}

bool ZoreduvClipboard::hasNotes()
{
    return hasFormat(notesFormat());
}

bool ZoreduvClipboard::hasSections()
{
    return hasFormat(sectionsFormat());
}

bool ZoreduvClipboard::hasDrawObjs()
{
    return hasFormat(drawObjsFormat());
}

bool ZoreduvClipboard::hasImage()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasImage();
}

bool ZoreduvClipboard::svgFormat(QString* format, QString* suffix)
{
    static const struct {
        const char* format;
        const char* suffix;
    } svgFormats[] = { { "image/svg+xml", "svg" }, { "image/svg+xml-compressed", "svgz" } };
    // Array order is the preference: plain SVG wins when both are offered. When neither is, the
    // callers' strings stay unchanged.
    for (const auto& svg : svgFormats) {
        if (hasFormat(QString::fromLatin1(svg.format))) {
            if (format)
                *format = QString::fromLatin1(svg.format);
            if (suffix)
                *suffix = QString::fromLatin1(svg.suffix);
            return true;
        }
    }
    return false;
}
