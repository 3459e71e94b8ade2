// The subcommands that show a score in a score view: a small window to look
// at it, one page as a PNG picture, and every page as a PDF.
#include "ScoreCommands.h"
#include "ScoreWindow.h"

#include "core/Zoreduv.h"
#include "edit/ZoreduvDoc.h"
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

} // namespace scoreviewcommands

int scoreCommandRender(ScoreCommandContext& context)
{
    QStringList args = context.args;
    int page = 1;
    QString png;
    QString path;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--page") && i + 1 < args.size()) {
            bool ok = false;
            page = args.at(++i).toInt(&ok);
            if (!ok || page < 1)
                return scoreviewcommands::fail(context, QStringLiteral("--page takes a page number from 1"));
        } else if (args.at(i) == QLatin1String("--png") && i + 1 < args.size()) {
            png = args.at(++i);
        } else if (path.isEmpty()) {
            path = args.at(i);
        } else {
            return scoreviewcommands::fail(context, QStringLiteral("unexpected argument '%1'").arg(args.at(i)));
        }
    }
    if (path.isEmpty() || png.isEmpty())
        return scoreviewcommands::fail(context,
                                       QStringLiteral("render takes a file and a target (ondivo_score render FILE "
                                                      "--page N --png OUT)"));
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
            view->forcePageDraw(page - 1);
            PageItem* item = impl->pageItem(page - 1);
            const QRectF source = item ? item->sceneBoundingRect() : QRectF();
            // A4 at about 100 pixels per inch.
            const double scale = source.width() > 0 ? 827.0 / source.width() : 1.0;
            QImage image(QSize(qRound(source.width() * scale), qRound(source.height() * scale)),
                         QImage::Format_ARGB32);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())), source);
            }
            QSaveFile file(png);
            if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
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
        window.setWindowTitle(QFileInfo(args.front()).fileName());
        window.setSaveTarget(&context.library, args.front());
        window.show();
        result = QApplication::exec();
    }
    context.library.closeDoc(doc);
    return result;
}
