/*
 * Draws an icon from two inner icons, one filled from SVG files and one from other image files.
 * addFile sorts the files into them, source picks one for the requested size, and pixmap renders
 * it and grays the result if wanted; paint goes through pixmap too. Sizes are meant in device
 * pixels, so rendering and measuring run with Qt's high-DPI pixmaps switched off.
 */
#include "icons/MyIconEngine.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace {

// Switches high-DPI pixmaps off for the life of the guard.
class IconEngineHighDpiOff
{
public:
    IconEngineHighDpiOff()
        : m_saved(QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps))
    {
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, false);
    }
    // Puts back the saved value, not simply true, so nested guards and programs that run without
    // the attribute keep their setting.
    ~IconEngineHighDpiOff() { QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, m_saved); }

private:
    bool m_saved;
};

} // namespace

namespace VezEdaviv {

// Prefers a pixmap that fits the request in width or height and scales the SVG otherwise. With
// pixmaps of 16x16 and 32x32, a request for 32x24 takes the pixmaps and one for 24x24 the SVG.
// matched is written only when both kinds exist and a size fits.
const QIcon& MyIconEngine::source(const QSize& size, QSize* matched) const
{
    if (!m_pixmapIcon.isNull() && !m_svgIcon.isNull()) {
        const QList<QSize> sizes = m_pixmapIcon.availableSizes(QIcon::Normal, QIcon::Off);
        for (const QSize& s : sizes) {
            if (s.width() == size.width() || s.height() == size.height()) {
                if (matched)
                    *matched = s;
                return m_pixmapIcon;
            }
        }
        return m_svgIcon;
    }
    if (m_pixmapIcon.isNull())
        return m_svgIcon;
    return m_pixmapIcon;
}

QSize MyIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    IconEngineHighDpiOff off;
    QSize matched;
    const QIcon& icon = source(size, &matched);
    // Still invalid, as QSize is by default, unless source found a fitting pixmap.
    if (matched.isValid())
        return matched;
    return icon.actualSize(size, mode, state);
}

QPixmap MyIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    IconEngineHighDpiOff off;
    QPixmap pm = source(size, nullptr).pixmap(size, mode, state);
    if (m_bGray)
        toGray(pm);
    return pm;
}

void MyIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    QSize size = rect.size();
    // On a device with ratio 2 a 16x16 rectangle requests 32x32 pixels, which are drawn into the
    // 16x16 area and stay sharp.
    if (QPaintDevice* device = painter->device())
        size *= device->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(size, mode, state));
}

void MyIconEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state)
{
    m_pixmapIcon.addPixmap(pixmap, mode, state);
}

void MyIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (fileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)
        || fileName.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive))
        m_svgIcon.addFile(fileName, size, mode, state);
    else
        m_pixmapIcon.addFile(fileName, size, mode, state);
}

QString MyIconEngine::key() const
{
    return QStringLiteral("MyIconEngine");
}

// Qt calls this when a shared icon is about to be changed, so a new member must be copied here as
// well.
QIconEngine* MyIconEngine::clone() const
{
    auto* copy = new MyIconEngine;
    copy->m_bGray = m_bGray;
    copy->m_svgIcon = m_svgIcon;
    copy->m_pixmapIcon = m_pixmapIcon;
    return copy;
}

bool MyIconEngine::write(QDataStream& out) const
{
    // read has to take the values in this same order.
    out << m_bGray << m_svgIcon << m_pixmapIcon;
    return true;
}

bool MyIconEngine::read(QDataStream& in)
{
    in >> m_bGray >> m_svgIcon >> m_pixmapIcon;
    return true;
}

void MyIconEngine::virtual_hook(int id, void* data)
{
    if (id != QIconEngine::AvailableSizesHook) {
        QIconEngine::virtual_hook(id, data);
        return;
    }
    auto* arg = static_cast<QIconEngine::AvailableSizesArgument*>(data);
    arg->sizes.clear();
    if (!m_pixmapIcon.isNull())
        arg->sizes = m_pixmapIcon.availableSizes(arg->mode, arg->state);
    if (!m_svgIcon.isNull()) {
        const QList<QSize> svgSizes = m_svgIcon.availableSizes(arg->mode, arg->state);
        // Sizes that both kinds offer are listed once.
        for (const QSize& s : svgSizes) {
            if (!arg->sizes.contains(s))
                arg->sizes.append(s);
        }
        // An SVG icon may report no sizes; what it yields for 32x32 then stands in, so the list is
        // not empty.
        if (arg->sizes.isEmpty())
            arg->sizes.append(m_svgIcon.actualSize(QSize(32, 32), arg->mode, arg->state));
    }
}

void MyIconEngine::toGray(QPixmap& pixmap)
{
    if (pixmap.isNull())
        return;
    QImage img = pixmap.toImage();
    // The loop below treats each pixel as a 32-bit QRgb, which other formats need not match.
    if (img.format() != QImage::Format_ARGB32 && img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            // The weights add up to 32, so white stays 255, while pure red gives 255 * 11 / 32 =
            // 87. For premultiplied pixels the average cannot exceed the alpha value, so they stay
            // valid.
            const int g = (qRed(c) * 11 + qGreen(c) * 16 + qBlue(c) * 5) / 32;
            line[x] = qRgba(g, g, g, qAlpha(c));
        }
    }
    // Carries the ratio over to the new pixmap, so that its logical size stays the same.
    const qreal dpr = pixmap.devicePixelRatio();
    pixmap = QPixmap::fromImage(img);
    pixmap.setDevicePixelRatio(dpr);
}

} // namespace VezEdaviv
