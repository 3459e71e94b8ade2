// The subcommands that show a score in a score view: a small window to look
// at it, one page as a PNG picture, and every page as a PDF.
#include "ScoreCommands.h"

#include "core/ScorePropsEditOptions.h"
#include "core/Zoreduv.h"
#include "edit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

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

// The editing menu of the window: the automatic enlargement of stave
// distances is switched as the score's edit option, an undoable step; the
// entry follows the option when an edit or a failed resolution changes it.
QMenu* addEditMenu(QMenuBar* bar, ZoreduvDoc* doc, QLabel* notice)
{
    QMenu* menu = bar->addMenu(QStringLiteral("Bearbeiten"));
    QAction* resolve = menu->addAction(QStringLiteral("Zeilenabstände automatisch vergrößern"));
    resolve->setObjectName(QStringLiteral("resolveStaveCollisions"));
    resolve->setCheckable(true);
    resolve->setChecked(doc->isResolvingStaveCollisions());
    QObject::connect(resolve, &QAction::toggled, doc, [doc](bool on) {
        if (on == doc->isResolvingStaveCollisions())
            return;
        ScorePropsEditOptions options;
        doc->getScorePropsEditOptions(options);
        options.resolveStaveCollisions = on;
        doc->setScorePropsEditOptions(options,
                                      on ? QStringLiteral("Zeilenabstände automatisch vergrößern: an")
                                         : QStringLiteral("Zeilenabstände automatisch vergrößern: aus"),
                                      false);
    });
    QObject::connect(doc, &ZoreduvDoc::si_docChanged, resolve, [doc, resolve]() {
        const QSignalBlocker blocker(resolve);
        resolve->setChecked(doc->isResolvingStaveCollisions());
    });
    QObject::connect(doc, &ZoreduvDoc::si_staveCollisionResolveError, notice, [notice](const TSelection& sel) {
        notice->setText(QStringLiteral("Die Kollision der Notenzeile %1 in System %2 ließ sich nicht auflösen; "
                                       "die automatische Vergrößerung ist aus.")
                            .arg(sel.cursor.stave + 1)
                            .arg(sel.cursor.system + 1));
    });
    return menu;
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
        QWidget window;
        window.setWindowTitle(QFileInfo(args.front()).fileName());
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QHBoxLayout;
        auto* pageMode = new QComboBox;
        pageMode->addItem(QStringLiteral("Fortlaufend"), int(ZoreduvView::PAGEMODE_CONTINUOUS));
        pageMode->addItem(QStringLiteral("Seiten"), int(ZoreduvView::PAGEMODE_MULTI));
        pageMode->addItem(QStringLiteral("Einzelseite"), int(ZoreduvView::PAGEMODE_SINGLE));
        auto* zoom = new QDoubleSpinBox;
        zoom->setRange(0.1, 8.0);
        zoom->setSingleStep(0.1);
        auto* colors = new QCheckBox(QStringLiteral("Farbmodus"));
        bar->addWidget(new QLabel(QStringLiteral("Ansicht:")));
        bar->addWidget(pageMode);
        bar->addWidget(new QLabel(QStringLiteral("Zoom:")));
        bar->addWidget(zoom);
        bar->addWidget(colors);
        bar->addStretch();
        layout->addLayout(bar);
        auto* view = new ZoreduvView;
        layout->addWidget(view);
        view->setPageMode(1);
        if (edit) {
            view->setInteractionFlags(0xFFF);
            // Every key: notes, lyrics, clipboard and the held-letter corrections.
            view->setKeyboardFlags(0x3FFFFFFF);
            // The editing entries of the window's menu.
            auto* notice = new QLabel;
            notice->setWordWrap(true);
            auto* menuBar = new QMenuBar;
            QMenu* editMenu = scoreviewcommands::addEditMenu(menuBar, doc, notice);
            QAction* xmlEdit = editMenu->addAction(QStringLiteral("Strukturbaum (ZrdXML)..."));
            xmlEdit->setObjectName(QStringLiteral("actionXmlEdit"));
            QObject::connect(xmlEdit, &QAction::triggered, view, [view, &window]() { view->runXMLEdit(&window); });
            layout->setMenuBar(menuBar);
            layout->addWidget(notice);
        }
        view->setDoc(doc);
        pageMode->setCurrentIndex(1);
        zoom->setValue(view->zoom());
        QObject::connect(pageMode, QOverload<int>::of(&QComboBox::currentIndexChanged), view,
                         [view, pageMode](int index) { view->setPageMode(pageMode->itemData(index).toInt()); });
        QObject::connect(zoom, QOverload<double>::of(&QDoubleSpinBox::valueChanged), view,
                         [view](double value) { view->setZoom(value); });
        QObject::connect(colors, &QCheckBox::toggled, view, [view](bool on) { view->setColorMode(on); });
        window.resize(1000, 900);
        window.show();
        // Typing goes to the score right away.
        view->setFocus();
        result = QApplication::exec();
        view->setDoc(nullptr);
    }
    context.library.closeDoc(doc);
    return result;
}
