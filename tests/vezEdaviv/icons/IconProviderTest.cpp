/*
 * Checks icon lookup by name against image files written to a temporary folder, then the icon
 * engine by itself. A fixture paints the files of one name in different colours and points a
 * provider at the folder, so the centre pixel of a rendered icon tells which file it came from.
 * The tests go from name and size matching through missing names and grey rendering to cloning and
 * streaming an engine. One of them counts warnings through a Qt message handler, which it puts
 * back afterwards.
 */
#include "icons/IconProvider.h"
#include "icons/MyIconEngine.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using VezEdaviv::IconProvider;
using VezEdaviv::MyIconEngine;

namespace {

// ASSERT_TRUE needs a function that returns void, and a failure here leaves this helper, not the
// test that called it.
void iconTestPng(const QString& path, int size, const QColor& color)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path));
}

void iconTestSvg(const QString& path, const char* color)
{
    // f closes when it goes out of scope, so the text is on disk before a provider looks at the
    // folder.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'>"
                       "<rect width='32' height='32' fill='")
            + color + "'/></svg>");
}

QColor iconTestCenter(const QIcon& icon, int size)
{
    // The middle is taken from the image that came back, not from the size asked for: a 16 pixel
    // PNG asked for at 48 may come back smaller than 48.
    const QImage img = icon.pixmap(QSize(size, size)).toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

struct IconFixture
{
    IconFixture()
    {
        const QString d = dir.path();
        iconTestSvg(d + "/zoom.svg", "#ff0000");
        iconTestPng(d + "/zoom_16.png", 16, QColor(0, 255, 0));
        iconTestPng(d + "/zoom_32.png", 32, QColor(0, 0, 255));
        // Nothing in this name tells the size; the 20 pixels show only in the image itself.
        iconTestPng(d + "/zoom_in.png", 20, QColor(255, 255, 0));
        iconTestPng(d + "/only.png", 16, QColor(10, 20, 30));
        iconTestSvg(d + "/vector.svg", "#00ffff");
        QDir(d).mkdir("tools");
        iconTestPng(d + "/tools/hammer.png", 16, QColor(255, 0, 0, 128));
        // Set last, when the files exist, so the tests don't depend on when the provider reads the
        // folder.
        provider.setDirectory(d);
    }
    // Declared before provider, so the provider is destroyed first and the folder removed after
    // it.
    QTemporaryDir dir;
    IconProvider provider;
};

// At namespace scope because a Qt message handler is a plain function pointer, and a lambda turned
// into one can't capture a local counter.
int iconTestWarnings = 0;

} // namespace

TEST(IconProvider, LooksUpIconsByNameAndRendersBySize)
{
    IconFixture f;
    EXPECT_TRUE(f.provider.files().contains(QStringLiteral("tools/hammer.png")));
    const QIcon zoom = f.provider.icon(QStringLiteral("zoom"));
    ASSERT_FALSE(zoom.isNull());
    EXPECT_EQ(iconTestCenter(zoom, 16), QColor(0, 255, 0));
    EXPECT_EQ(iconTestCenter(zoom, 32), QColor(0, 0, 255));
    EXPECT_EQ(iconTestCenter(zoom, 20), QColor(255, 255, 0)); // zoom_in.png is a size variant of zoom too
    EXPECT_EQ(iconTestCenter(zoom, 24), QColor(255, 0, 0));   // no such PNG: the SVG
    EXPECT_EQ(zoom.actualSize(QSize(32, 32)), QSize(32, 32));

    EXPECT_EQ(iconTestCenter(f.provider.icon(QStringLiteral("Zoom")), 24), QColor(255, 0, 0)); // case ignored
    EXPECT_EQ(iconTestCenter(f.provider.icon(QStringLiteral("only")), 16), QColor(10, 20, 30));
    // Larger than the one file of this name: the 16 pixel PNG still answers.
    EXPECT_EQ(iconTestCenter(f.provider.icon(QStringLiteral("only")), 48), QColor(10, 20, 30));
    EXPECT_EQ(iconTestCenter(f.provider.icon(QStringLiteral("vector")), 16), QColor(0, 255, 255));
    EXPECT_FALSE(f.provider.icon(QStringLiteral("tools/hammer")).isNull());
    // cached: the same icon comes back
    EXPECT_EQ(f.provider.icon(QStringLiteral("zoom")).cacheKey(), zoom.cacheKey());
}

TEST(IconProvider, MissingNamesWarnAtEveryRequest)
{
    IconFixture f;
    iconTestWarnings = 0;
    // Counts the exact text and drops other messages until the old handler is back.
    const QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m == QStringLiteral("IconProvider::icon - Warning: no files found for icon name 'nothing'"))
            ++iconTestWarnings;
    });
    EXPECT_TRUE(f.provider.icon(QStringLiteral("nothing")).isNull());
    EXPECT_TRUE(f.provider.icon(QStringLiteral("nothing")).isNull());
    qInstallMessageHandler(old);
    EXPECT_EQ(iconTestWarnings, 2);
    EXPECT_TRUE(f.provider.icon(QString()).isNull());
    IconProvider empty;
    EXPECT_TRUE(empty.icon(QStringLiteral("zoom")).isNull());
}

TEST(IconProvider, GreyIconsKeepTheirTransparency)
{
    IconFixture f;
    f.provider.setGray(true);
    // ARGB32 keeps colours unmultiplied by alpha, so the alpha of 128 and the grey channels can be
    // read separately.
    const QImage img = f.provider.icon(QStringLiteral("tools/hammer")).pixmap(16, 16).toImage().convertToFormat(
        QImage::Format_ARGB32);
    const QRgb p = img.pixel(8, 8);
    EXPECT_EQ(qAlpha(p), 128);
    const QColor c = QColor::fromRgba(p);
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.green(), c.blue());

    QPixmap red(4, 4);
    red.fill(QColor(255, 0, 0));
    // toGray() changes the pixmap in place.
    MyIconEngine::toGray(red);
    EXPECT_EQ(red.toImage().pixelColor(1, 1), QColor(87, 87, 87));
}

TEST(IconProvider, EngineCloneAndStreamReproduceTheIcons)
{
    IconFixture f;
    auto* engine = new MyIconEngine;
    engine->setGray(true);
    engine->addFile(f.dir.filePath("zoom.svg"), QSize(), QIcon::Normal, QIcon::Off);
    engine->addFile(f.dir.filePath("zoom_16.png"), QSize(), QIcon::Normal, QIcon::Off);
    // The icon takes ownership of the engine; the raw pointer stays usable as long as icon lives.
    const QIcon icon(engine);
    // clone() leaves the copy to the caller, hence the unique_ptr.
    std::unique_ptr<QIconEngine> copy(engine->clone());
    auto* c = static_cast<MyIconEngine*>(copy.get());
    EXPECT_TRUE(c->isGray());
    EXPECT_FALSE(c->svgIcon().isNull());
    EXPECT_EQ(c->pixmapIcon().availableSizes(), engine->pixmapIcon().availableSizes());
    EXPECT_EQ(c->key(), QStringLiteral("MyIconEngine"));

    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        EXPECT_TRUE(engine->write(out));
    }
    MyIconEngine read;
    QDataStream in(data);
    EXPECT_TRUE(read.read(in));
    EXPECT_TRUE(read.isGray());
    EXPECT_FALSE(read.svgIcon().isNull());
    EXPECT_EQ(read.pixmapIcon().availableSizes(), engine->pixmapIcon().availableSizes());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}
