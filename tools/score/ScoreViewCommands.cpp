// The subcommands that show a score in a score view: a small window to look
// at it, one page as a PNG picture, and every page as a PDF.
#include "ScoreCommands.h"
#include "ScoreWindow.h"

#include "api/Zoreduv.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <memory>

namespace scoreviewcommands {

int fail(ScoreCommandContext& context, const QString& reason)
{
    context.err << "ondivo_score: " << reason << '\n';
    context.err.flush();
    return 1;
}

ZoreduvDoc* open(ScoreCommandContext& context, const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        fail(context, QStringLiteral("%1: no such file").arg(path));
        return nullptr;
    }
    ZoreduvDoc* doc = context.library.openDoc(path);
    if (!doc) {
        QString reason = context.library.lastError();
        fail(context, reason.isEmpty() ? QStringLiteral("%1 could not be opened").arg(path) : reason);
    }
    return doc;
}

// A view of the document with pages shown, sized for a screen.
std::unique_ptr<ZoreduvView> makeView(ZoreduvDoc* doc)
{
    auto view = std::make_unique<ZoreduvView>();
    view->setPageMode(1);
    view->resize(900, 1000);
    view->setDoc(doc);
    return view;
}

// A4 comes out about 827 pixels wide.
constexpr int kRenderDpi = 100;

// The page as it is printed: the view's own image export, which hides
// everything that only serves editing, as the PDF does.
bool renderPrinted(ZoreduvView* view, int page, const QString& png)
{
    if (QFileInfo(png).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return view->saveImage(png, page, kRenderDpi);
    // The export picks its format from the name: for another name the PNG is
    // made in a private folder and then copied into place.
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("page.png"));
    if (!dir.isValid() || !view->saveImage(made, page, kRenderDpi))
        return false;
    QFile source(made);
    QSaveFile file(png);
    return source.open(QIODevice::ReadOnly) && file.open(QIODevice::WriteOnly)
           && file.write(source.readAll()) == source.size() && file.commit();
}

// The page as the view shows it while editing, with its colours, bars and
// handles.
bool renderOnScreen(ZoreduvView* view, int page, const QString& png)
{
    view->forcePageDraw(page);
    PageItem* item = ZoreduvView::impl(view)->pageItem(page);
    const QRectF source = item ? item->sceneBoundingRect() : QRectF();
    const double scale = kRenderDpi / 2540.0;   // scene units are hundredths of a millimetre
    QImage image(QSize(qRound(source.width() * scale), qRound(source.height() * scale)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())), source);
    }
    QSaveFile file(png);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace scoreviewcommands

int scoreCommandRender(ScoreCommandContext& context)
{
    QStringList args = context.args;
    int page = 1;
    QString png;
    QString path;
    bool editMarks = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--page") && i + 1 < args.size()) {
            bool ok = false;
            page = args.at(++i).toInt(&ok);
            if (!ok || page < 1)
                return scoreviewcommands::fail(context, QStringLiteral("--page takes a page number from 1"));
        } else if (args.at(i) == QLatin1String("--png") && i + 1 < args.size()) {
            png = args.at(++i);
        } else if (args.at(i) == QLatin1String("--edit-marks")) {
            editMarks = true;
        } else if (path.isEmpty()) {
            path = args.at(i);
        } else {
            return scoreviewcommands::fail(context, QStringLiteral("unexpected argument '%1'").arg(args.at(i)));
        }
    }
    if (path.isEmpty() || png.isEmpty())
        return scoreviewcommands::fail(context,
                                       QStringLiteral("render takes a file and a target (ondivo_score render FILE "
                                                      "--page N --png OUT [--edit-marks])"));
    ZoreduvDoc* doc = scoreviewcommands::open(context, path);
    if (!doc)
        return 1;
    int result = 0;
    {
        std::unique_ptr<ZoreduvView> view = scoreviewcommands::makeView(doc);
        ZoreduvViewImpl* impl = ZoreduvView::impl(view.get());
        if (page > impl->pageCount()) {
            result = scoreviewcommands::fail(
                context, QStringLiteral("the score has %1 pages, not %2").arg(impl->pageCount()).arg(page));
        } else {
            const bool written = editMarks ? scoreviewcommands::renderOnScreen(view.get(), page - 1, png)
                                           : scoreviewcommands::renderPrinted(view.get(), page - 1, png);
            if (!written) {
                result = scoreviewcommands::fail(context, QStringLiteral("%1 could not be written").arg(png));
            } else {
                context.out << "rendered: page " << page << " to " << png << '\n';
            }
        }
    }
    context.library.closeDoc(doc);
    return result;
}

int scoreCommandPdf(ScoreCommandContext& context)
{
    if (context.args.size() != 2)
        return scoreviewcommands::fail(context, QStringLiteral("pdf takes a file and a target (ondivo_score pdf FILE OUT)"));
    const QString path = context.args.at(0);
    const QString target = context.args.at(1);
    ZoreduvDoc* doc = scoreviewcommands::open(context, path);
    if (!doc)
        return 1;
    int result = 0;
    {
        std::unique_ptr<ZoreduvView> view = scoreviewcommands::makeView(doc);
        // Written beside the target first; the target is replaced only when the file is complete.
        const QString partial = target + QStringLiteral(".part");
        bool ok = false;
        {
            QPdfWriter writer(partial);
            ok = view->savePDF(&writer);
        }
        if (ok) {
            QFile::remove(target);
            ok = QFile::rename(partial, target);
        } else {
            QFile::remove(partial);
        }
        if (!ok)
            result = scoreviewcommands::fail(context, QStringLiteral("%1 could not be written").arg(target));
        else
            context.out << "written: " << target << '\n';
    }
    context.library.closeDoc(doc);
    return result;
}

int scoreCommandOpenWindow(ScoreCommandContext& context)
{
    QStringList args = context.args;
    const bool edit = args.removeAll(QStringLiteral("--edit")) > 0;
    if (args.size() != 1)
        return scoreviewcommands::fail(context, QStringLiteral("open takes one file (ondivo_score open [--edit] FILE)"));
    ZoreduvDoc* doc = scoreviewcommands::open(context, args.front());
    if (!doc)
        return 1;
    int result = 0;
    {
        ScoreWindow window(doc, edit);
        window.setOutput(&context.out);
        // The title: the file's name (with the mark of an edited score).
        window.setSaveTarget(&context.library, args.front());
        window.show();
        result = QApplication::exec();
    }
    context.library.closeDoc(doc);
    return result;
}
