/*
 * Packs an XML score from the test data into a score container, opens it with the reader's
 * messages redirected into a list, and measures where the drawn stave lines end on each page.
 * openHandWritten swaps the message handler in for one openDoc call and puts the previous one
 * back; the handler finds its list through a shared static pointer. overhangs attaches the
 * document to a temporary view, draws page after page, and reads the row items stored under that
 * view's impl.
 */
#include "DrawnSystemsSupport.h"

#include "../fileformat/ScoreZipSupport.h"
#include "api/Zoreduv.h"
#include "model/Stave.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageItem.h"
#include "view/StaveItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace drawnsystems {

namespace {

QStringList*& readerMessages()
{
    // Null except while openHandWritten runs openDoc; the handler receives only the text, so it
    // needs this to find the list.
    static QStringList* messages = nullptr;
    return messages;
}

void captureReaderMessage(const QString& text)
{
    if (readerMessages())
        readerMessages()->append(text);
}

} // namespace

ZoreduvDoc* openHandWritten(Zoreduv& library, const QString& folder, const QString& name, QStringList& messages)
{
    QFile xml(QStringLiteral(ONDIVO_TEST_DATA_DIR "/scores/") + name);
    if (!xml.open(QIODevice::ReadOnly)) {
        messages.append(QStringLiteral("cannot read ") + xml.fileName());
        return nullptr;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("score.zrdx"));
    if (!scorezip::write(path, {{QStringLiteral("score.xml"), xml.readAll()}})) {
        messages.append(QStringLiteral("cannot write ") + path);
        return nullptr;
    }
    readerMessages() = &messages;
    const ScoreFileContainer::MessageHandler previous = ScoreFileContainer::setMessageHandler(&captureReaderMessage);
    ZoreduvDoc* doc = library.openDoc(path);
    ScoreFileContainer::setMessageHandler(previous);
    // The list belongs to the caller and may be gone after the return, so the pointer must not
    // outlive the call.
    readerMessages() = nullptr;
    return doc;
}

QVector<double> overhangs(ZoreduvDoc* doc)
{
    const Score* score = ZoreduvDoc::score(doc);
    ZoreduvView view;
    view.setPageMode(1);
    view.setDoc(doc);
    ZoreduvViewImpl* impl = ZoreduvView::impl(&view);
    QVector<double> result;
    for (int page = 0; page < doc->numPages(); ++page) {
        view.forcePageDraw(page);
        const PageItem* pageItem = impl->pageItem(page);
        // Scene units are hundredths of a millimetre, as the page setup's;
        // the paper's edge is taken from the scene.
        const QRectF paper = pageItem ? pageItem->mapRectToScene(pageItem->pageRect()) : QRectF();
        // Page indexes start at 0, so index 0 is page 1 and takes the odd margins.
        const int* margins = page % 2 == 0 ? score->marginsOdd : score->marginsEven;
        const double contentRight = paper.left() + score->PageSize(page).width() - margins[2];
        for (const System* system : score->systems) {
            if (system->page != page)
                continue;
            // Stays at the maximum when no row or no line is found, for example when the page has
            // no item.
            double right = std::numeric_limits<double>::max();
            bool drawn = false;
            for (const Stave* stave : system->staves) {
                const StaveItem* row = pageItem ? stave->staveItems.value(impl, nullptr) : nullptr;
                if (!row)
                    continue;
                for (const QGraphicsItem* item : row->childItems()) {
                    if (!dynamic_cast<const NotelineItem*>(item))
                        continue;
                    const double end = item->sceneBoundingRect().right();
                    // The first end replaces the maximum outright, because qMax would keep it.
                    right = drawn ? qMax(right, end) : end;
                    drawn = true;
                }
            }
            result.append(drawn ? right - contentRight : right);
        }
    }
    view.setDoc(nullptr);
    return result;
}

} // namespace drawnsystems
