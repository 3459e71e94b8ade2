// The program's answer to the score library's document signals: a document a
// script opened is closed again (no window shows score documents), a document
// a script asks to close is closed, in both cases once the signal's emitter
// has returned, and a document the library does not hold is left alone.
#include "api/Zoreduv.h"
#include "app/Kernel.h"
#include "app/ScoreLibraryDocHost.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvQObjSite.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace scorelibrarydochosttest {

ZoreduvQObjSite* scoreLibrarySite(Zoreduv& library)
{
    return qobject_cast<ZoreduvQObjSite*>(library.qobj());
}

// Each way a script hands a document to the host.
struct HostSignalCase
{
    const char* name;
    std::function<void(ZoreduvQObjSite*, ZoreduvDoc*)> emitFor;
};

const HostSignalCase kHostSignalCases[] = {
    { "opened by a script", [](ZoreduvQObjSite* site, ZoreduvDoc* doc) {
          emit site->si_docCreated(doc, QStringLiteral("/home/anna/Noten/Lied.zrdx"));
      } },
    { "to be closed", [](ZoreduvQObjSite* site, ZoreduvDoc* doc) { emit site->si_docCloseRequest(doc); } },
};

TEST(ScoreLibraryDocHost, ClosesTheDocumentOnceTheEmitterHasReturned)
{
    for (const HostSignalCase& c : kHostSignalCases) {
        SCOPED_TRACE(c.name);
        Zoreduv library(QStringLiteral("de"), QString());
        ScoreLibraryDocHost host(library);
        QPointer<ZoreduvDoc> doc = library.createEmptyDoc(QStringLiteral("Lied"));
        ASSERT_FALSE(doc.isNull()) << library.lastError().toStdString();

        c.emitFor(scoreLibrarySite(library), doc.data());
        EXPECT_FALSE(doc.isNull()) << "still open while the emitter runs";
        EXPECT_TRUE(QTest::qWaitFor([&] { return doc.isNull(); }, 10000));
    }
}

TEST(ScoreLibraryDocHost, LeavesDocumentsTheLibraryDoesNotHoldOrHasClosedAlready)
{
    Zoreduv library(QStringLiteral("de"), QString());
    ScoreLibraryDocHost host(library);
    ZoreduvQObjSite* site = scoreLibrarySite(library);

    // A score the caller made itself, and a document closed before the host's turn.
    Score own;
    QPointer<ZoreduvDoc> ownDoc = own.zoreduvDoc;
    ZoreduvDoc* early = library.createEmptyDoc(QStringLiteral("Früh"));
    ASSERT_NE(early, nullptr);
    emit site->si_docCloseRequest(own.zoreduvDoc);
    emit site->si_docCloseRequest(early);
    emit site->si_docCloseRequest(nullptr);
    library.closeDoc(early);

    // A last request: once it is served, the ones before were too.
    QPointer<ZoreduvDoc> last = library.createEmptyDoc(QStringLiteral("Zuletzt"));
    ASSERT_FALSE(last.isNull());
    emit site->si_docCloseRequest(last.data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.isNull(); }, 10000));
    EXPECT_FALSE(ownDoc.isNull());
}

TEST(ScoreLibraryDocHost, TheKernelAnswersItsLibrarysSignals)
{
    Kernel kernel;
    ASSERT_NE(kernel.zoreduv(), nullptr);
    QPointer<ZoreduvDoc> doc = kernel.zoreduv()->createEmptyDoc(QStringLiteral("Lied"));
    ASSERT_FALSE(doc.isNull());
    emit scoreLibrarySite(*kernel.zoreduv())->si_docCloseRequest(doc.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return doc.isNull(); }, 10000));
}

} // namespace scorelibrarydochosttest
