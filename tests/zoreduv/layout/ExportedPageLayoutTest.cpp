// A MusicXML file opened, saved as a score file, written as MusicXML by the
// export script and opened again is printed as the file opened directly: the
// same systems on every page, and paper between each page text of the first
// page (title, composer) and the top of the first system, its tempo words
// included.
#include "../musicxml/MusicXmlTestSupport.h"
#include "../view/ViewTestSupport.h"

#include "RequiredTools.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/DrawObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsItem>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace exportedpagelayout {

// The first page of an opened score as a view draws it.
struct PrintedPage
{
    QString pages;            // systems per page, "4 6 1"
    QList<QRectF> texts;      // the page texts of the first page, in the scene
    QRectF firstSystem;       // the first system's ink: staves, names, notes and their marks
    QStringList textContents; // what the page texts say, for the messages
};

QRectF drawObjInk(DrawObj* obj, ZoreduvViewImpl* impl)
{
    QGraphicsItem* item = obj->Item(impl);
    return item && item->isVisible() ? item->sceneBoundingRect() : QRectF();
}

PrintedPage printFirstPage(ViewTestFixture& f, ZoreduvDoc* doc)
{
    PrintedPage page;
    f.view->setPageMode(1);
    f.view->setColorMode(false);
    f.view->resize(900, 1000);
    f.view->setDoc(doc);
    f.view->forcePageDraw(0);
    ZoreduvViewImpl* impl = f.impl();
    Score* score = ZoreduvDoc::score(doc);
    QStringList counts;
    int first = 0;
    for (const int last : score->pageLastSystem) {
        counts << QString::number(last - first + 1);
        first = last + 1;
    }
    page.pages = counts.join(QLatin1Char(' '));
    if (NoteObj* background = score->PageBackground()) {
        for (int d = 0; d < background->NDrawObjs(); ++d) {
            DrawObj* obj = background->GetDrawObj(d);
            const QRectF ink = drawObjInk(obj, impl);
            if (!ink.isEmpty()) {
                page.texts << ink;
                page.textContents << (obj->objType() == DrawObj::TypeSimpleText
                                          ? static_cast<const CSimpleTextObj*>(obj)->text
                                          : obj->description());
            }
        }
    }
    const ::System* system = score->System(0);
    if (QGraphicsItem* group = system->items.value(impl, nullptr))
        page.firstSystem |= visibleChildrenInk(group);
    for (int s = 0; s < system->NStaves(); ++s) {
        const Stave* stave = system->GetStave(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            for (const NoteObj* note : stave->GetVoice(v)->objects) {
                for (int d = 0; d < note->NDrawObjs(); ++d)
                    page.firstSystem |= drawObjInk(note->GetDrawObj(d), impl);
            }
        }
    }
    f.view->setDoc(nullptr);
    return page;
}

QString runExport(const QString& base, const QString& target)
{
    QProcess script;
    script.start(QStringLiteral(ONDIVO_SYSTEM_PYTHON),
                 {QStringLiteral(ONDIVO_BIN_DIR "/py-ext/musicxml/export.py"), QStringLiteral("-l1"),
                  QStringLiteral("-f") + base, QStringLiteral("-o") + target});
    if (!script.waitForFinished(60000))
        return QStringLiteral("the export did not end");
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QString::fromUtf8(script.readAllStandardError());
    return QString();
}

// Every page text lies above the first system with paper between.
void expectTextsClear(const PrintedPage& page)
{
    ASSERT_FALSE(page.texts.isEmpty());
    ASSERT_FALSE(page.firstSystem.isEmpty());
    for (int i = 0; i < page.texts.size(); ++i) {
        EXPECT_LT(page.texts.at(i).bottom(), page.firstSystem.top())
            << page.textContents.at(i).toStdString() << " reaches down to " << page.texts.at(i).bottom()
            << ", the first system up to " << page.firstSystem.top();
    }
}

TEST(ExportedPageLayout, AReopenedExportIsPrintedAsItsOriginal)
{
    ONDIVO_REQUIRE_PRESENT(testsupport::missingSystemPython());
    const auto previous = ScoreFileContainer::setMessageHandler(&musicxmltest::quietMessages);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char* const fixtures[] = {
        "piece_piano.musicxml",       // one page: title, composer and a tempo mark over the first system
        "piece_piano_pages.musicxml", // three pages: a new page, system and staff distances per system
    };
    int n = 0;
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        ViewTestFixture f;
        const QString base = dir.filePath(QStringLiteral("saved%1").arg(n));
        const QString written = dir.filePath(QStringLiteral("written%1.musicxml").arg(n));
        ++n;
        ZoreduvDoc* doc = f.library.openDoc(musicxmltest::fixturePath(QString::fromLatin1(fixture)));
        ASSERT_NE(doc, nullptr) << f.library.lastError().toStdString();
        const PrintedPage original = printFirstPage(f, doc);
        ASSERT_TRUE(f.library.saveDoc(doc, base + QStringLiteral(".zrdx"), Zoreduv::FileScoreXml, nullptr, true, true))
            << f.library.lastError().toStdString();
        f.library.closeDoc(doc);
        const QString failure = runExport(base, written);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ZoreduvDoc* reopened = f.library.openDoc(written);
        ASSERT_NE(reopened, nullptr) << f.library.lastError().toStdString();
        const PrintedPage again = printFirstPage(f, reopened);
        f.library.closeDoc(reopened);

        {
            SCOPED_TRACE("the original");
            expectTextsClear(original);
        }
        {
            SCOPED_TRACE("the reopened export");
            expectTextsClear(again);
        }
        EXPECT_EQ(again.pages.toStdString(), original.pages.toStdString());
        EXPECT_EQ(again.texts.size(), original.texts.size());
        // The first system stands where it stood.
        EXPECT_NEAR(again.firstSystem.top(), original.firstSystem.top(), 1.0);
    }
    ScoreFileContainer::setMessageHandler(previous);
}

} // namespace exportedpagelayout
