/*
 * Builds a Kernel inside the test process and checks which objects it holds, the order in which
 * its destructor takes them down, and how requests for background work get from a worker thread to
 * the kernel's thread. Teardown is observed through a string list: test documents append to it
 * from their destructors, managers through QObject::destroyed, so the order of entries is the
 * order of deletion. Each test makes and drops its own Kernel, because the instance pointer and
 * the Zoreduv count are shared by the whole process and must be back at null and 0 for the next
 * test.
 */
#include "app/Kernel.h"
#include "TestSupport.h"
#include "api/Zoreduv.h"
#include "app/PluginManager.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "document/AbstractDoc.h"
#include "document/DocManager.h"
#include "document/RecogDocCom.h"
#include "edit/Clipboard.h"
#include "neural/TFW_Onsets.h"
#include "sound/SoundManager.h"

#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

// A document that writes its end into a log shared by the test.
class KernelTestDoc : public AbstractDoc
{
public:
    // The log is borrowed and written to in the destructor, so it has to outlive the document.
    KernelTestDoc(QStringList* log, const QString& name)
        : m_log(log)
        , m_name(name)
    {
    }
    ~KernelTestDoc() override { m_log->append(QStringLiteral("delete ") + m_name); }

    int docKind() const override { return 1; }
    // Loading and saving fail with an error text; the tests hand documents straight to the manager
    // and need no file.
    bool load(const QString&, QString& error) override
    {
        error = QStringLiteral("no");
        return false;
    }
    bool save(const QString&, QString& error) override
    {
        error = QStringLiteral("no");
        return false;
    }

private:
    QStringList* m_log;
    QString m_name;
};

class KernelTestProt : public CBackgrWorkProt
{
public:
    bool progress(double) override { return true; }
};

// QObject emits destroyed from its own destructor, after those of the derived classes have run.
// The lambda keeps copies of the log pointer and the name, so only the list itself must still
// exist by then.
void kernelTestLogDestruction(QObject* object, QStringList* log, const QString& name)
{
    QObject::connect(object, &QObject::destroyed, [log, name]() { log->append(name); });
}

// Runs job on a thread of its own while the GUI thread keeps serving events.
void kernelTestRunOnWorker(const std::function<void()>& job)
{
    std::atomic<bool> done(false);
    std::thread worker([&]() {
        job();
        done = true;
    });
    // Waiting here has to keep events running: a request from the worker is served on this thread,
    // and a bare join would leave both waiting for each other.
    const bool finished = testsupport::waitUntil([&]() { return done.load(); }, 30000);
    // The join precedes the assertion because a failed ASSERT returns at once, and destroying a
    // joinable std::thread ends the program. It also makes everything the job wrote visible to the
    // caller, so plain captured variables are enough.
    worker.join();
    ASSERT_TRUE(finished);
}

} // namespace

TEST(Kernel, OwnsItsObjectsAndIsTheInstanceForItsLifetime)
{
    EXPECT_EQ(Kernel::instance(), nullptr);
    {
        Kernel kernel;
        EXPECT_EQ(Kernel::instance(), &kernel);
        ASSERT_NE(kernel.onsetRecog(), nullptr);
        ASSERT_NE(kernel.zoreduv(), nullptr);
        ASSERT_NE(kernel.recogDocCom(), nullptr);
        ASSERT_NE(kernel.clipboard(), nullptr);
        ASSERT_NE(kernel.pluginManager(), nullptr);
        ASSERT_NE(kernel.docManager(), nullptr);
        ASSERT_NE(kernel.soundManager(), nullptr);
        EXPECT_EQ(Zoreduv::instanceCount(), 1);
        // Without an application object the library keeps its own language.
        EXPECT_EQ(kernel.zoreduv()->language(), QStringLiteral("de"));
        // Owned by the kernel, not by a QObject parent.
        EXPECT_EQ(kernel.recogDocCom()->parent(), nullptr);
        EXPECT_EQ(kernel.soundManager()->parent(), nullptr);
        EXPECT_EQ(kernel.docManager()->parent(), nullptr);
    }
    EXPECT_EQ(Kernel::instance(), nullptr);
    EXPECT_EQ(Zoreduv::instanceCount(), 0);
}

TEST(Kernel, ClosesDocumentsBeforeDeletingManagersInReverseOrder)
{
    // Declared before the kernel so that an early return from a failed ASSERT destroys the kernel,
    // which still writes to the log, first.
    QStringList log;
    auto kernel = std::make_unique<Kernel>();
    DocManager* docs = kernel->docManager();
    docs->addDoc(new KernelTestDoc(&log, QStringLiteral("doc1")));
    docs->addDoc(new KernelTestDoc(&log, QStringLiteral("doc2")));
    ASSERT_EQ(docs->docs().size(), 2);

    QObject::connect(docs, &DocManager::si_docClosed, [&log]() { log.append(QStringLiteral("closed")); });
    kernelTestLogDestruction(kernel->soundManager(), &log, QStringLiteral("soundManager"));
    kernelTestLogDestruction(docs, &log, QStringLiteral("docManager"));
    kernelTestLogDestruction(kernel->pluginManager(), &log, QStringLiteral("pluginManager"));
    kernelTestLogDestruction(kernel->clipboard(), &log, QStringLiteral("clipboard"));
    // The score library object goes after the document communicator.
    QObject::connect(kernel->recogDocCom(), &QObject::destroyed, [&log]() {
        log.append(QStringLiteral("recogDocCom, library objects %1").arg(Zoreduv::instanceCount()));
    });

    kernel.reset();
    // Each document is deleted before its own "closed" entry, in the order the documents were
    // added. The final entry still counts one library object; only after the reset is the count 0.
    const QStringList expected = { QStringLiteral("delete doc1"), QStringLiteral("closed"),
                                   QStringLiteral("delete doc2"), QStringLiteral("closed"),
                                   QStringLiteral("soundManager"), QStringLiteral("docManager"),
                                   QStringLiteral("pluginManager"), QStringLiteral("clipboard"),
                                   QStringLiteral("recogDocCom, library objects 1") };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(Zoreduv::instanceCount(), 0);
}

TEST(Kernel, ManagerDeletedEarlyIsNotDeletedAgain)
{
    // One case per guarded manager: delete it, its getter gives null, and
    // the kernel's destructor leaves it alone (each object dies exactly once).
    const QStringList names = { QStringLiteral("clipboard"), QStringLiteral("pluginManager"),
                                QStringLiteral("docManager"), QStringLiteral("soundManager") };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QStringList log;
        auto kernel = std::make_unique<Kernel>();
        // Same order as names, so one index serves for the object, its log entry and its getter.
        QObject* managers[] = { kernel->clipboard(), kernel->pluginManager(), kernel->docManager(),
                                kernel->soundManager() };
        for (int i = 0; i < 4; ++i)
            kernelTestLogDestruction(managers[i], &log, names.at(i));

        delete managers[names.indexOf(name)];
        const QObject* getters[] = { kernel->clipboard(), kernel->pluginManager(), kernel->docManager(),
                                     kernel->soundManager() };
        // With name "docManager" only index 2 may be null; the other three getters must still give
        // their objects.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(getters[i] == nullptr, names.at(i) == name) << names.at(i).toStdString();

        kernel.reset();
        // The early delete logs one entry and the reset the other three, which makes 4.
        EXPECT_EQ(log.count(name), 1);
        EXPECT_EQ(log.size(), 4);
    }
}

TEST(Kernel, DocumentManagerDeletedByAClosingDocumentStopsTheClosing)
{
    QStringList log;
    auto kernel = std::make_unique<Kernel>();
    DocManager* docs = kernel->docManager();
    docs->addDoc(new KernelTestDoc(&log, QStringLiteral("doc1")));
    docs->addDoc(new KernelTestDoc(&log, QStringLiteral("doc2")));
    // A receiver that tears the manager down while the kernel is closing.
    QObject::connect(docs, &DocManager::si_docClosed, docs, [docs]() { delete docs; }, Qt::DirectConnection);
    // Closing doc1 emits si_docClosed, and the receiver deletes the manager in the middle of that
    // call. The kernel has to notice this before it turns to the next document; docs dangles from
    // here on.
    kernel.reset();
    // doc2 went with its manager, which owns the documents still open.
    EXPECT_EQ(log, QStringList({ QStringLiteral("delete doc1"), QStringLiteral("delete doc2") }));
}

TEST(Kernel, BackgroundWorkRequestWithoutGuiGivesNull)
{
    Kernel kernel;
    EXPECT_EQ(kernel.createBackgrWorkProt(QStringLiteral("Berechne...")), nullptr);
    EXPECT_EQ(kernel.createBackgrWorkGroup(QStringLiteral("Berechne...")), nullptr);

    // Starts as a non-null marker that is never dereferenced, so a null afterwards shows that the
    // worker's call really returned it.
    CBackgrWorkProt* fromWorker = reinterpret_cast<CBackgrWorkProt*>(1);
    kernelTestRunOnWorker([&]() { fromWorker = kernel.createBackgrWorkProt(QStringLiteral("x")); });
    EXPECT_EQ(fromWorker, nullptr);
}

TEST(Kernel, BackgroundWorkRequestFromWorkerIsServedOnKernelThread)
{
    Kernel kernel;
    QThread* servedOn = nullptr;
    QString servedText;
    QObject receiver;
    QObject::connect(&kernel, &Kernel::si_createBackgrWorkProt, &receiver,
                     [&](const QString& text, CBackgrWorkProt*& out) {
                         servedOn = QThread::currentThread();
                         servedText = text;
                         // The parameter is a reference to the pointer, so this assignment is what
                         // the waiting worker gets back as its result.
                         out = new KernelTestProt;
                     });

    CBackgrWorkProt* prot = nullptr;
    QThread* callerThread = nullptr;
    kernelTestRunOnWorker([&]() {
        callerThread = QThread::currentThread();
        prot = kernel.createBackgrWorkProt(QStringLiteral("Spektrum"));
    });
    ASSERT_NE(prot, nullptr);
    EXPECT_EQ(servedOn, kernel.thread());
    EXPECT_NE(servedOn, callerThread);
    EXPECT_EQ(servedText, QStringLiteral("Spektrum"));
    // The requester owns the object it was given.
    delete prot;
}

TEST(Kernel, OnsetRecogniserStartsWithoutModel)
{
    Kernel kernel;
    EXPECT_TRUE(kernel.onsetRecog()->modelName().isEmpty());
    EXPECT_DOUBLE_EQ(kernel.onsetRecog()->stretchPivot, 0.1);
}
