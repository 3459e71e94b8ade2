// Fuzz target for our metafile converter: any input is converted as a
// vector picture; a picture that comes out has a usable frame and is played
// into a small image as the score's picture item plays it.
#include "Zuroridi.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void metafileFuzzQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler(metafileFuzzQuiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    QSize natural(-1, -1);
    std::unique_ptr<QPicture> picture(Zuroridi::createPictureFromEmf(input, true, &natural));
    if (!picture)
        return 0;
    const QRect bounds = picture->boundingRect();
    if (bounds.width() <= 0 || bounds.height() <= 0 || natural != bounds.size())
        abort();
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(48.0 / bounds.width(), 48.0 / bounds.height());
    Zuroridi::playPictureNoScaling(&painter, *picture, QRectF(QPointF(0, 0), QSizeF(bounds.size())));
    return 0;
}
