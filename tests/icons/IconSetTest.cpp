// The program's icons against their generator (tools/icons/make_icons.py):
// the committed files are the generator's output, the generator refuses a
// name without a drawing, and no icon the program registers looks like the
// letter stand-in of its name.

#include "managers/IconManager.h"
#include "tools/IncludeIcons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

const QString kSourceDir = QStringLiteral(ONDIVO_SOURCE_DIR);
const QString kPython = QStringLiteral(ONDIVO_SYSTEM_PYTHON);

struct RunResult {
    int exitCode = -1;
    QString output;
};

// Runs the generator script at scriptPath (a tree's tools/icons/make_icons.py)
// and waits for it to end.
RunResult runScript(const QString& scriptPath, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kPython, QStringList{scriptPath} + args);
    RunResult r;
    if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) {
        r.output = QStringLiteral("did not run: ") + p.errorString();
        return r;
    }
    r.output = QString::fromUtf8(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

QString sourceScript()
{
    return kSourceDir + QStringLiteral("/tools/icons/make_icons.py");
}

::testing::AssertionResult toolsPresent()
{
    if (!QFileInfo(kPython).isExecutable())
        return ::testing::AssertionFailure() << kPython.toStdString() << " is missing";
    // the script renders its PNGs with rsvg-convert from PATH
    if (QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty())
        return ::testing::AssertionFailure() << "rsvg-convert is missing (Debian librsvg2-bin)";
    return ::testing::AssertionSuccess();
}

bool copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(from, to);
}

// Copies the script and the committed icon files (everything the generator
// writes or compares) into a tree of the same layout below root.
::testing::AssertionResult copyIconTree(const QString& root)
{
    if (!copyFile(sourceScript(), root + QStringLiteral("/tools/icons/make_icons.py")))
        return ::testing::AssertionFailure() << "cannot copy the script";
    const QStringList files = {QStringLiteral("gui/guiIcons.qrc"), QStringLiteral("include/includeIcons.qrc"),
                               QStringLiteral("zoreduv/zoreduvIcons.qrc")};
    for (const QString& f : files)
        if (!copyFile(kSourceDir + QLatin1Char('/') + f, root + QLatin1Char('/') + f))
            return ::testing::AssertionFailure() << "cannot copy " << f.toStdString();
    for (const QString& folder : {QStringLiteral("gui/icons"), QStringLiteral("include/icons")}) {
        QDirIterator it(kSourceDir + QLatin1Char('/') + folder, QDir::Files);
        while (it.hasNext()) {
            it.next();
            if (!copyFile(it.filePath(), root + QLatin1Char('/') + folder + QLatin1Char('/') + it.fileName()))
                return ::testing::AssertionFailure() << "cannot copy " << it.filePath().toStdString();
        }
    }
    QDirIterator it(kSourceDir + QStringLiteral("/zoreduv/icons"), {QStringLiteral("drawObj-*.svg")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (!copyFile(it.filePath(), root + QStringLiteral("/zoreduv/icons/") + it.fileName()))
            return ::testing::AssertionFailure() << "cannot copy " << it.filePath().toStdString();
    }
    return ::testing::AssertionSuccess();
}

bool replaceInFile(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.readAll();
    f.close();
    if (!data.contains(from))
        return false;
    data.replace(from, to);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

QImage renderSvg(QSvgRenderer& renderer, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// How two pictures of one size differ: the pixels where either shows
// something (not fully transparent), and among them those where a channel
// differs by more than kChannelTolerance (antialiasing of another renderer
// version stays below it).
struct PixelDifference {
    int inked = 0;
    int changed = 0;
};
constexpr int kChannelTolerance = 40;

PixelDifference pixelDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PixelDifference d;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            if (qAlpha(p) == 0 && qAlpha(q) == 0)
                continue;
            ++d.inked;
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (most > kChannelTolerance)
                ++d.changed;
        }
    }
    return d;
}

// The same picture drawn again: the same size, and at most one in fifty of
// the inked pixels (and at least one pixel) beyond the tolerance.
::testing::AssertionResult samePicture(const QImage& made, const QImage& committed)
{
    if (made.isNull() || committed.isNull())
        return ::testing::AssertionFailure() << "a picture cannot be read";
    if (made.size() != committed.size())
        return ::testing::AssertionFailure() << "the size differs: " << made.width() << "x" << made.height()
                                             << " made, " << committed.width() << "x" << committed.height()
                                             << " committed";
    const PixelDifference d = pixelDifference(made, committed);
    if (d.changed > std::max(1, d.inked / 50))
        return ::testing::AssertionFailure() << d.changed << " of " << d.inked << " inked pixels differ";
    return ::testing::AssertionSuccess();
}

// An icon that is its letter stand-in, or nearly: fewer than a quarter of
// the pixels that either of them inks differ. A stand-in with a pixel or a
// stroke changed is still one.
::testing::AssertionResult notTheLetterBox(const QImage& icon, const QImage& box)
{
    if (icon.size() != box.size())
        return ::testing::AssertionFailure() << "the sizes differ";
    const PixelDifference d = pixelDifference(icon, box);
    if (d.changed * 4 < d.inked)
        return ::testing::AssertionFailure() << "the letter stand-in: only " << d.changed << " of " << d.inked
                                             << " inked pixels differ from it";
    return ::testing::AssertionSuccess();
}

// The files below root (relative paths) of the given folders.
QStringList filesBelow(const QString& root, const QStringList& folders, const QStringList& patterns = {})
{
    QStringList out;
    for (const QString& folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, patterns, QDir::Files);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
    }
    out.sort();
    return out;
}

// The base name of a registered icon file: "ondivoKit_32.png" is a size of
// "ondivoKit", the rest are named by their file name.
QString iconName(const QString& fileName)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    if (fileName.endsWith(QLatin1String(".png")) && base.startsWith(QLatin1String("ondivoKit_")))
        return QStringLiteral("ondivoKit");
    return base;
}

} // namespace

// The generator run into a tree of its own: every file it writes is
// committed, the text files (drawings, resource lists) byte for byte, the
// rendered PNGs pixel for pixel within the tolerance (another version of the
// renderer antialiases a little differently and packs the file otherwise),
// and every committed icon file is one it writes.
TEST(IconGenerator, CommittedIconsAreItsOutput)
{
    ASSERT_TRUE(toolsPresent());
    QTemporaryDir made;
    ASSERT_TRUE(made.isValid());
    const QString script = made.filePath(QStringLiteral("tools/icons/make_icons.py"));
    ASSERT_TRUE(copyFile(sourceScript(), script));
    const RunResult r = runScript(script, {});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();

    const QStringList folders = {QStringLiteral("gui"), QStringLiteral("gui/icons"), QStringLiteral("include"),
                                 QStringLiteral("include/icons"), QStringLiteral("zoreduv"),
                                 QStringLiteral("zoreduv/icons")};
    const QStringList written = filesBelow(made.path(), folders);
    ASSERT_GT(written.size(), 100) << "the generator wrote " << written.size() << " files";
    int pictures = 0;
    for (const QString& rel : written) {
        SCOPED_TRACE(rel.toStdString());
        const QString committed = kSourceDir + QLatin1Char('/') + rel;
        ASSERT_TRUE(QFileInfo::exists(committed)) << "written by the generator, not committed";
        if (rel.endsWith(QLatin1String(".png"))) {
            EXPECT_TRUE(samePicture(QImage(made.filePath(rel)), QImage(committed)));
            ++pictures;
            continue;
        }
        QFile a(made.filePath(rel));
        QFile b(committed);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_TRUE(a.readAll() == b.readAll()) << "differs from the generator's output";
    }
    EXPECT_GT(pictures, 10);
    // No committed icon the generator does not write (the score library's
    // folder holds other pictures too; only its drawing icons are made).
    const QStringList committed =
        filesBelow(kSourceDir, {QStringLiteral("gui/icons"), QStringLiteral("include/icons")})
        + filesBelow(kSourceDir, {QStringLiteral("zoreduv/icons")}, {QStringLiteral("drawObj-*")});
    for (const QString& rel : committed)
        EXPECT_TRUE(written.contains(rel)) << rel.toStdString() << " is not written by the generator";
}

// The comparisons themselves: a picture packed otherwise, or with a light
// change of antialiasing, is the same picture; a moved stroke is not; the
// letter stand-in with a pixel changed is still the stand-in.
TEST(IconGenerator, PictureComparisonsKeepTheirTolerance)
{
    QImage box(16, 16, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::transparent);
    {
        QPainter painter(&box);
        painter.setPen(QColor(0x20, 0x40, 0xa0));
        painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        painter.drawLine(5, 5, 10, 10);
        painter.drawLine(5, 10, 10, 5);
    }
    ASSERT_TRUE(hasInk(box));
    EXPECT_TRUE(samePicture(box, box.convertToFormat(QImage::Format_ARGB32)));

    QImage softer = box;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(softer.pixel(x, y)) != 0 && qAlpha(softer.pixel(x, y)) != 255) {
                const QRgb p = softer.pixel(x, y);
                softer.setPixel(x, y, qRgba(std::max(0, qRed(p) - 20), std::max(0, qGreen(p) - 20),
                                            std::max(0, qBlue(p) - 20), qAlpha(p)));
            }
    EXPECT_TRUE(samePicture(softer, box));

    QImage moved(16, 16, QImage::Format_ARGB32_Premultiplied);
    moved.fill(Qt::transparent);
    {
        QPainter painter(&moved);
        painter.drawImage(QPoint(1, 0), box);
    }
    EXPECT_FALSE(samePicture(moved, box));
    EXPECT_FALSE(samePicture(box.scaled(15, 15), box));

    QImage onePixel = box;
    onePixel.setPixel(0, 15, qRgba(0, 0, 0, 255));
    EXPECT_FALSE(notTheLetterBox(onePixel, box));
    QImage aStroke = box;
    {
        QPainter painter(&aStroke);
        painter.setPen(Qt::black);
        painter.drawLine(7, 3, 7, 6);
    }
    EXPECT_FALSE(notTheLetterBox(aStroke, box));
    EXPECT_FALSE(notTheLetterBox(box, box));
    EXPECT_TRUE(notTheLetterBox(moved, box));
}

TEST(IconGenerator, CheckReportsAChangedAStaleAndAMissingFile)
{
    ASSERT_TRUE(toolsPresent());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(copyIconTree(root.path()));
    ASSERT_TRUE(replaceInFile(root.filePath(QStringLiteral("gui/icons/config.svg")), "<circle", "<circle "));
    ASSERT_TRUE(QFile::remove(root.filePath(QStringLiteral("include/icons/musicClefBass.png"))));
    ASSERT_TRUE(copyFile(root.filePath(QStringLiteral("gui/icons/copy.svg")),
                         root.filePath(QStringLiteral("gui/icons/copyOld.svg"))));
    const RunResult r =
        runScript(root.filePath(QStringLiteral("tools/icons/make_icons.py")), {QStringLiteral("--check")});
    EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("differs from the generator's output: gui/icons/config.svg")))
        << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("missing: include/icons/musicClefBass.png"))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("not written by the generator: gui/icons/copyOld.svg")))
        << r.output.toStdString();
    // Only these three: the rest of the copy agrees with the generator.
    int problems = 0;
    for (const QString& line : r.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("make_icons.py: ")) && !line.contains(QLatin1String("run python3")))
            ++problems;
    EXPECT_EQ(problems, 3) << r.output.toStdString();
}

TEST(IconGenerator, StopsOnANameWithoutADrawingBeforeWritingAnything)
{
    ASSERT_TRUE(toolsPresent());
    struct Case {
        const char* listStart; // where the name is put into one of the script's name lists
        const char* name;
        const char* written; // a file the run would otherwise write
    };
    const Case cases[] = {
        {"GUI_ICONS = \"\"\"add ", "brandNewThing", "gui/icons/add.svg"},
        {"GUI_ICONS = \"\"\"add ", "brandNewThing-green", "gui/icons/add.svg"},
        {"INCLUDE_ICONS = \"\"\"accept ", "musicClefSoprano", "include/icons/accept.png"},
        {"INCLUDE_ICONS = \"\"\"accept ", "musicRest64", "include/icons/accept.png"},
        {"INCLUDE_ICONS = \"\"\"accept ", "musicKeySh7", "include/icons/accept.png"},
        {"DRAW_OBJ_KEYS = \"\"\"group ", "hologram", "gui/icons/add.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString script = root.filePath(QStringLiteral("tools/icons/make_icons.py"));
        ASSERT_TRUE(copyFile(sourceScript(), script));
        ASSERT_TRUE(replaceInFile(script, c.listStart, QByteArray(c.listStart) + c.name + ' '));
        const RunResult r = runScript(script, {});
        EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("no drawing for the icon")) && r.output.contains(QLatin1String(c.name)))
            << r.output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QLatin1String(c.written))));
        EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("zoreduv/icons"))));
    }
}

TEST(ProgramIcons, NoRegisteredIconIsTheLetterStandInOfItsName)
{
    ASSERT_TRUE(toolsPresent());
    QTemporaryDir boxes;
    ASSERT_TRUE(boxes.isValid());
    const RunResult r = runScript(sourceScript(), {QStringLiteral("--letter-boxes"), boxes.path()});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();

    // The shared include icons, as the libraries read them without the
    // program's icon manager (16-pixel PNGs).
    ASSERT_FALSE(loadIncludeIcon(QStringLiteral("accept")).isNull());
    QSet<QString> includeNames;
    QDirIterator includeIt(QStringLiteral(":/include/icons"), QDir::Files);
    while (includeIt.hasNext()) {
        includeIt.next();
        const QString name = iconName(includeIt.fileName());
        SCOPED_TRACE(includeIt.filePath().toStdString());
        includeNames.insert(name);
        const QImage icon = QImage(includeIt.filePath()).convertToFormat(QImage::Format_ARGB32);
        const QString boxPath = boxes.filePath(QStringLiteral("include/") + name + QStringLiteral(".png"));
        ASSERT_TRUE(QFileInfo::exists(boxPath)) << "a registered icon the generator does not know";
        const QImage box = QImage(boxPath).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(icon.isNull());
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(icon.size(), QSize(16, 16));
        EXPECT_TRUE(hasInk(icon));
        EXPECT_TRUE(notTheLetterBox(icon, box));
    }
    EXPECT_EQ(includeNames.size(), QDir(boxes.filePath(QStringLiteral("include"))).entryList(QDir::Files).size());

    // The program's own icons, rendered at the sizes the program uses them
    // (cursors at their own size).
    IconManager manager;
    QSet<QString> guiNames;
    QDirIterator guiIt(QStringLiteral(":/gui/icons"), QDir::Files);
    while (guiIt.hasNext()) {
        guiIt.next();
        const QString name = iconName(guiIt.fileName());
        SCOPED_TRACE(guiIt.filePath().toStdString());
        guiNames.insert(name);
        const QString boxPath = boxes.filePath(QStringLiteral("gui/") + name + QStringLiteral(".svg"));
        ASSERT_TRUE(QFileInfo::exists(boxPath)) << "a registered icon the generator does not know";
        QSvgRenderer boxRenderer(boxPath);
        ASSERT_TRUE(boxRenderer.isValid());
        if (guiIt.fileName().endsWith(QLatin1String(".png"))) {
            const QImage icon = QImage(guiIt.filePath()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_FALSE(icon.isNull());
            EXPECT_TRUE(notTheLetterBox(icon, renderSvg(boxRenderer, icon.size())));
            continue;
        }
        QSvgRenderer iconRenderer(guiIt.filePath());
        ASSERT_TRUE(iconRenderer.isValid());
        const QSize own = iconRenderer.defaultSize();
        QList<QSize> sizes = {own};
        if (own == QSize(16, 16))
            sizes << QSize(20, 20) << QSize(24, 24) << QSize(32, 32);
        for (const QSize& size : sizes) {
            const QImage icon = renderSvg(iconRenderer, size);
            if (name != QLatin1String("empty")) {
                EXPECT_TRUE(hasInk(icon)) << size.width();
            }
            EXPECT_TRUE(notTheLetterBox(icon, renderSvg(boxRenderer, size))) << "at " << size.width();
        }
    }
    EXPECT_EQ(guiNames.size(), QDir(boxes.filePath(QStringLiteral("gui"))).entryList(QDir::Files).size());
    EXPECT_TRUE(guiNames.contains(QStringLiteral("soundMidiQuant-green")));
    EXPECT_TRUE(includeNames.contains(QStringLiteral("musicClefTreble")));
}
