#pragma once

#include "zoreduv_global.h"

#include <QJsonObject>
#include <QRectF>
#include <QString>

// The metadata file that a SMuFL music font ships beside it: font name and
// version and the bounding box of every glyph, by SMuFL glyph name.
class ZOREDUV_EXPORT SMuFLMetadata
{
public:
    SMuFLMetadata();

    // Reads the metadata file (also from a resource path). False, with a
    // warning, when the file is missing or not a metadata object; the data
    // read before stay in place then.
    bool load(const QString& path);
    bool isLoaded() const { return m_loaded; }

    QString fontName() const { return m_fontName; }
    QString fontVersion() const { return m_fontVersion; }

    // The glyph's bounding box in staff spaces, y upwards (x from the south-west
    // to the north-east corner, y likewise); a null box for an unknown glyph.
    QRectF glyphBox(const QString& glyphName) const;

    // The same box in the pixels of a font of the given pixel size, y downwards
    // from the baseline as Qt draws (one staff space is a quarter of the em).
    QRectF glyphPixelBox(const QString& glyphName, double pixelSize) const;

private:
    bool m_loaded = false;
    QString m_fontName;
    QString m_fontVersion;
    QJsonObject m_boxes;
};
