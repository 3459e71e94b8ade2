// A page read from MusicXML as it is printed: a tempo word and the metronome
// mark given with it stand side by side, and the stave names, long and short,
// stay clear of the brace in front of the staves.
#include "../view/ViewTestSupport.h"

#include "drawobj/CSimpleTextObj.h"
#include "drawobj/MetronomeMarkRow.h"
#include "items/DrawObjItem.h"
#include "items/StaveNameItem.h"
#include "items/SystemBracketItem.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsScene>

#include <gtest/gtest.h>

namespace importedpageclearance {

// A view fixture with the test piece opened and its first page drawn. If the file cannot be
// opened, doc stays null and nothing is drawn, so a test has to assert doc before it uses score()
// or the view's items.
struct ImportedPage : ViewTestFixture
{
    ImportedPage()
    {
        doc = library.openDoc(QStringLiteral(ONDIVO_TEST_DATA_DIR "/musicxml/tempo-names.musicxml"));
        if (!doc)
            return;
        view->setPageMode(1);
        view->setColorMode(false);
        view->resize(900, 1000);
        view->setDoc(doc);
        // Draws at once, so that the graphics items the tests look up exist when the constructor
        // returns.
        view->forcePageDraw(0);
    }
    ~ImportedPage()
    {
        // The view still shows the document, so it goes first and the document is closed after it.
        // The library belongs to the base fixture and is destroyed only after this body.
        view.reset();
        if (doc)
            library.closeDoc(doc);
    }
    Score* score() const { return ZoreduvDoc::score(doc); }

    ZoreduvDoc* doc = nullptr;
};

} // namespace importedpageclearance

using namespace importedpageclearance;

TEST(ImportedPageClearance, TempoWordAndMetronomeMarkStandSideBySide)
{
    ImportedPage f;
    ASSERT_NE(f.doc, nullptr);
    const CSimpleTextObj* word = nullptr;
    const CSimpleTextObj* mark = nullptr;
    const ::System* system = f.score()->System(0);
    for (const NoteObj* note : system->GetStave(0)->GetVoice(0)->objects) {
        for (int d = 0; d < note->NDrawObjs(); ++d) {
            DrawObj* obj = note->GetDrawObj(d);
            if (obj->objType() != DrawObj::TypeSimpleText)
                continue;
            // The cast relies on the type check just above.
            auto* text = static_cast<const CSimpleTextObj*>(obj);
            // The word is known by its exact text, the mark by its form. Should several objects
            // match, the last one found counts.
            if (text->text == QLatin1String("Allegro"))
                word = text;
            else if (isMetronomeMarkText(*text))
                mark = text;
        }
    }
    ASSERT_NE(word, nullptr);
    ASSERT_NE(mark, nullptr);
    // In the score and as drawn on the page.
    const QRect wordBox = word->BoxRect();
    const QRect markBox = mark->BoxRect();
    EXPECT_FALSE(wordBox.intersects(markBox));
    // The last column of the word is left + width - 1, so a word at 0 with width 100 needs a mark
    // starting at 100 or later.
    EXPECT_GT(markBox.left(), wordBox.left() + wordBox.width() - 1);

    ZoreduvViewImpl* impl = f.impl();
    QGraphicsItem* wordItem = const_cast<CSimpleTextObj*>(word)->Item(impl);
    QGraphicsItem* markItem = const_cast<CSimpleTextObj*>(mark)->Item(impl);
    ASSERT_NE(wordItem, nullptr);
    ASSERT_NE(markItem, nullptr);
    const QRectF wordInk = wordItem->sceneBoundingRect();
    const QRectF markInk = markItem->sceneBoundingRect();
    EXPECT_LT(wordInk.right(), markInk.left());
    // On one row: their heights overlap.
    EXPECT_LT(markInk.top(), wordInk.bottom());
    EXPECT_LT(wordInk.top(), markInk.bottom());
}

TEST(ImportedPageClearance, StaveNamesStayClearOfTheBrace)
{
    ImportedPage f;
    ASSERT_NE(f.doc, nullptr);
    Score* score = f.score();
    // The first system shows the long name and the second the short one, so both are needed.
    ASSERT_GE(score->NSystems(), 2);
    ZoreduvViewImpl* impl = f.impl();
    const QStringList expected = {QStringLiteral("Piano"), QStringLiteral("Pno.")};
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const ::System* system = score->System(s);
        QRectF name;
        QString shown;
        // The name may hang on any stave of the group and be split into two texts. Joining the
        // texts of all staves also reveals a name shown twice, which would read "PianoPiano".
        for (int k = 0; k < system->NStaves(); ++k) {
            if (StaveNameItem* item = system->GetStave(k)->nameItems.value(impl, nullptr)) {
                name |= visibleChildrenInk(item);
                shown += item->nameText() + item->pairText();
            }
        }
        EXPECT_EQ(shown, expected.at(s));
        // An empty rectangle would make the comparison of edges below meaningless, so both boxes
        // must have been found.
        ASSERT_FALSE(name.isEmpty());
        QRectF brace;
        QGraphicsItem* group = system->items.value(impl, nullptr);
        ASSERT_NE(group, nullptr);
        // The brace is a direct child of the system's item group, next to other children, and is
        // told apart by its class.
        for (QGraphicsItem* child : group->childItems())
            if (dynamic_cast<SystemBracketItem*>(child))
                brace |= child->sceneBoundingRect();
        ASSERT_FALSE(brace.isEmpty());
        EXPECT_LT(name.right(), brace.left());
    }
}
