// The page texts of an exported score: the title on the first page, the page number on every
// page, kept in the score file and read back from it.
#include "ExportTestPiece.h"

#include "api/Zoreduv.h"
#include "document/RecogDoc.h"
#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "drawobj/props/DrawObjProps.h"
#include "export/RecogExport.h"
#include "export/RecogExportSettings.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace recogexportpagetexttest {

// What one simple text object says and which pages its properties put it on, reduced to what the
// test compares.
struct PageTextFound
{
    QString text;
    bool firstPage = false;
    bool otherPages = false;
};

// Collects the simple texts in the order the document lists them, and checks each one's page flags
// against IsOnPage on the way. The checks run up to page 2 even for a one-page score, so a title
// that also showed on page 2 would be noticed. Each text is expected on page 1. The checks are
// EXPECT_ ones because ASSERT_ needs a function returning void.
QVector<PageTextFound> pageTextsOf(ZoreduvDoc& doc)
{
    QVector<PageTextFound> found;
    for (ZoreduvDrawObj* obj : TPos(-1, 0, 0, 0, 0, 0, 0).DrawObjs(&doc)) {
        if (obj->objType() != ZoreduvDrawObj::TypeSimpleText)
            continue;
        DrawObjProps props;
        obj->getProps(props);
        PageTextFound text;
        text.text = props.text.text;
        text.firstPage = props.pagerange.firstPage != 0;
        // Both flags are needed: a text on odd pages only counts as false here.
        text.otherPages = props.pagerange.oddPagesExceptFirst != 0 && props.pagerange.evenPages != 0;
        found.append(text);
        // Pages count from 1 here.
        for (int page = 1; page <= qMax(2, doc.numPages()); ++page)
            EXPECT_EQ(obj->drawObj()->IsOnPage(page), page == 1 || text.otherPages) << page;
    }
    return found;
}

TEST(RecogExportPageText, TitleOnTheFirstPageAndPageNumbersOnEveryPage)
{
    // Declared before the exporter, which holds a pointer to it, and so destroyed after it.
    Zoreduv library(QStringLiteral("de"));
    const std::unique_ptr<RecogDoc> piece = exporttestpiece::doc();
    RecogExport exporter(&library);
    RecogExportSettings settings = exporttestpiece::settings();
    settings.pageNumbers = true;
    exporter.setSettings(settings);
    ZoreduvDoc* score = exporter.updateExportDoc(piece.get());
    ASSERT_NE(score, nullptr);

    // Round 0 checks the score as built; round 1 saves that same score, opens the file and repeats
    // the checks.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "built" : "read back");
        ZoreduvDoc* doc = score;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stueck.zrdx"));
        if (round == 1) {
            ASSERT_TRUE(library.saveDoc(score, path, Zoreduv::FileScoreXml4, nullptr, true, true))
                << library.lastError().toStdString();
            doc = library.openDoc(path);
            ASSERT_NE(doc, nullptr) << library.lastError().toStdString();
        }
        const QVector<PageTextFound> texts = pageTextsOf(*doc);
        // Guards the at(0) and at(1) below; the title comes first.
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts.at(0).text, QStringLiteral("Stück"));
        EXPECT_TRUE(texts.at(0).firstPage);
        EXPECT_FALSE(texts.at(0).otherPages);
        EXPECT_EQ(texts.at(1).text, QStringLiteral("#"));
        EXPECT_TRUE(texts.at(1).firstPage);
        EXPECT_TRUE(texts.at(1).otherPages);
        // The kept score XML says the same.
        const QByteArray xml = ZoreduvDoc::score(doc)->xmlTree.toByteArray();
        // The search compares bytes, and the ü takes two in UTF-8, hence the conversion.
        EXPECT_TRUE(xml.contains(QStringLiteral("<content>Stück</content>").toUtf8()));
        EXPECT_TRUE(xml.contains("<content>#</content>"));
        // Only the reopened document is closed here; the built one stays with the exporter and is
        // still needed after round 0.
        if (round == 1)
            library.closeDoc(doc);
    }
}

} // namespace recogexportpagetexttest
