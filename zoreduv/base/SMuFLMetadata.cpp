/*
 * Reads a font's JSON metadata once and then answers glyph box queries from memory. load fills the
 * members, glyphBox turns the two stored corners of a glyph into a rectangle with y upwards, and
 * glyphPixelBox scales and flips that rectangle for drawing. Before a successful load the box map
 * is empty, so both queries return null boxes.
 */
#include "base/SMuFLMetadata.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

SMuFLMetadata::SMuFLMetadata() = default;

bool SMuFLMetadata::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "SMuFLMetadata::load(): cannot open" << path;
        return false;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || !doc.object().value(QStringLiteral("glyphBBoxes")).isObject()) {
        qWarning() << "SMuFLMetadata::load(): no SMuFL metadata in" << path << error.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    m_fontName = root.value(QStringLiteral("fontName")).toString();
    const QJsonValue version = root.value(QStringLiteral("fontVersion"));
    // The version may be a JSON number or a text; the number 1.18 becomes "1.18", with at most 10
    // significant digits.
    m_fontVersion = version.isDouble() ? QString::number(version.toDouble(), 'g', 10) : version.toString();
    m_boxes = root.value(QStringLiteral("glyphBBoxes")).toObject();
    m_loaded = true;
    return true;
}

QRectF SMuFLMetadata::glyphBox(const QString& glyphName) const
{
    const QJsonObject box = m_boxes.value(glyphName).toObject();
    const QJsonArray ne = box.value(QStringLiteral("bBoxNE")).toArray();
    const QJsonArray sw = box.value(QStringLiteral("bBoxSW")).toArray();
    // An unknown glyph gives empty arrays here, so it ends in the null box as well.
    if (ne.size() != 2 || sw.size() != 2)
        return QRectF();
    const double x0 = sw.at(0).toDouble();
    const double y0 = sw.at(1).toDouble();
    return QRectF(x0, y0, ne.at(0).toDouble() - x0, ne.at(1).toDouble() - y0);
}

QRectF SMuFLMetadata::glyphPixelBox(const QString& glyphName, double pixelSize) const
{
    const QRectF box = glyphBox(glyphName);
    if (box.isNull())
        return QRectF();
    const double space = pixelSize / 4.0;
    // Flipping y makes the upper edge, which bottom() holds in the y-upwards box, the new top.
    // With pixelSize 40 a space is 10, so corners (0, -1) and (2, 3) give left 0, top -30, width
    // 20, height 40.
    return QRectF(box.left() * space, -box.bottom() * space, box.width() * space, box.height() * space);
}
