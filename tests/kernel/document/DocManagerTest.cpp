/*
 * Exercises the document layer, from the file suffix that selects a document kind to the signals
 * sent when documents are opened, saved, renamed or closed. The fixture gives the manager a
 * factory for a small text document, so opening runs from suffix to kind to load, and saving runs
 * back through save into a temporary folder. Tests that need only a list of documents add named
 * ones directly. A manager owns its documents, so the raw pointers held here are never deleted by
 * a test and are valid only until the document is closed or the manager goes. Within a test the
 * steps build on each other, so their order matters.
 */
#include "document/AbstractDoc.h"
#include "document/DocFileTypes.h"
#include "document/DocManager.h"
#include "document/RecogDocCom.h"
#include "document/RecogAudioSource.h"
#include "document/SoundDoc.h"
#include "tools/Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A named document for tests of the list and the current document. Loading and saving always
// refuse, so it enters a manager through addDoc and not through openDoc.
class DocManagerTestDoc : public AbstractDoc
{
public:
    // The name is kept as the QObject name, where docManagerTestNames and the signal handlers read
    // it.
    explicit DocManagerTestDoc(const QString& name) { setObjectName(name); }
    int docKind() const override { return 1; }
    bool load(const QString&, QString&) override { return false; }
    bool save(const QString&, QString&) override { return false; }
};

// Keeps the order of the list, so one joined string such as "a c" checks membership and order
// together.
QStringList docManagerTestNames(const QList<AbstractDoc*>& docs)
{
    QStringList names;
    for (AbstractDoc* doc : docs)
        names.append(doc->objectName());
    return names;
}

// A document of kind 0 for the manager's tests: its content is the text of
// its file. Loading a missing file fails with a message; a file holding
// "cancel" stands for a user who cancels.
class DocManagerTestFileDoc : public AbstractDoc
{
public:
    // Kind 0 is what the project and audio suffixes map to, so the manager asks the factory for
    // this class when it opens such a file.
    int docKind() const override { return 0; }
    // Each failure sets the error text before returning false, as the manager hands that text on
    // through lastError. "CANCEL" is the marker that tells a cancelled load from a real error.
    bool load(const QString& path, QString& error) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read ") + path;
            return false;
        }
        text = QString::fromUtf8(file.readAll());
        if (text == QLatin1String("cancel")) {
            error = QStringLiteral("CANCEL");
            return false;
        }
        return true;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old content alone. An empty text writes 0 bytes and still succeeds; only a
    // negative result is an error.
    bool save(const QString& path, QString& error) override
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
            error = QStringLiteral("cannot write ") + path;
            return false;
        }
        return true;
    }

    // Public so that a test can edit the document directly. Such an edit does not set the modified
    // flag, which the test has to do itself.
    QString text;
};

// A manager whose kind 0 is the test document, and a folder for its files.
class DocManagerFiles : public testing::Test
{
protected:
    // The null argument means there is no outside pointer in which the manager registers itself.
    // The factory replaces kind 0 only and leaves the other kinds to createDoc. Backups are
    // switched on explicitly, so the tests do not depend on the default configuration.
    DocManagerFiles() : manager(nullptr)
    {
        manager.setDocFactory([](int kind) -> AbstractDoc* {
            return kind == 0 ? new DocManagerTestFileDoc() : createDoc(kind);
        });
        DocManagConfig config;
        config.bakFiles = true;
        manager.setConfig(config);
    }

    // Creates the file or replaces its content and returns the full path. The QFile closes and
    // flushes when it goes out of scope, so the manager sees the whole content after the return.
    QString file(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // The text "<missing>" keeps an unreadable file apart from an empty one, so a comparison
    // cannot pass by accident.
    static QByteArray contentOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Declared before the manager and therefore destroyed after it: the documents are gone before
    // the folder and its files are removed.
    QTemporaryDir dir;
    DocManager manager;
};

} // namespace

// The second argument of DocFileTypes narrows the types to audio files. Opening allows more than
// saving: five suffixes open as a project, but only "ondprj" can be written, and audio has no
// suffix for saving at all.
TEST(DocFileTypes, KindsSuffixesAndFilters)
{
    const DocFileTypes project(0, false);
    EXPECT_EQ(project.openSuffixes.join(QLatin1Char(' ')), QStringLiteral("ondprj mp3 wav wma ondpr"));
    EXPECT_EQ(project.openFilters.size(), 6);
    EXPECT_EQ(project.openFilters.first(), QStringLiteral("zovadav ondivo pro-Projekte (*.ondprj)"));
    EXPECT_EQ(project.openFilters.last(), QStringLiteral("zovadav ondivo start-Projekte (*.ondpr)"));
    EXPECT_EQ(project.saveSuffixes, QStringList({ QStringLiteral("ondprj") }));
    EXPECT_EQ(project.saveFilters.size(), 1);

    const DocFileTypes audio(0, true);
    EXPECT_EQ(audio.openSuffixes.join(QLatin1Char(' ')), QStringLiteral("mp3 wav wma"));
    EXPECT_EQ(audio.openFilters.first(), QStringLiteral("Audio-Dateien (*.mp3 *.wav *.wma)"));
    EXPECT_TRUE(audio.saveSuffixes.isEmpty());
    // The sound document, kind 1, has no files of its own, so its lists are empty.
    EXPECT_TRUE(DocFileTypes(1, false).openSuffixes.isEmpty());

    // Suffixes match without regard to case, and the save flag narrows the choice: "ondpr" is
    // found for opening but not for saving.
    const struct {
        const char* suffix;
        bool save;
        bool found;
    } cases[] = { { "WAV", false, true }, { "ondpr", false, true }, { "ondpr", true, false },
                  { "ONDPRJ", true, true }, { "mp3", true, false }, { "txt", false, false } };
    for (const auto& c : cases) {
        // Starts at -1 so that a failed lookup can be checked as well; it must not leave a valid
        // kind behind.
        int kind = -1;
        EXPECT_EQ(docKindForSuffix(QLatin1String(c.suffix), c.save, kind), c.found) << c.suffix;
        EXPECT_EQ(kind, c.found ? 0 : -1) << c.suffix;
    }
}

// Without a manager the caller owns what createDoc returns, hence the unique pointers. An unknown
// kind such as 2 gives a null pointer.
TEST(DocKinds, CreateDocAndTheSoundDocument)
{
    std::unique_ptr<AbstractDoc> recog(createDoc(0));
    ASSERT_NE(recog, nullptr);
    EXPECT_EQ(recog->docKind(), 0);
    EXPECT_EQ(createDoc(2), nullptr);
    std::unique_ptr<AbstractDoc> sound(createDoc(1));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->docKind(), 1);
    QString error;
    EXPECT_FALSE(sound->load(QStringLiteral("x"), error));
    EXPECT_EQ(error, QStringLiteral("Noch nicht implementiert."));
    // Cleared so that the second message is known to come from save and not from the load before
    // it.
    error.clear();
    EXPECT_FALSE(sound->save(QStringLiteral("x"), error));
    EXPECT_EQ(error, QStringLiteral("Noch nicht implementiert."));
    EXPECT_TRUE(sound->contentFilePath().isEmpty());
}

// Uses a manager without the factory of the fixture. The failure must carry a message with the
// path that differs from the cancel marker, and the failed document must not remain in the list.
TEST(DocManager, OpeningWithoutTheTranscriptionDocumentFailsClearly)
{
    DocManager manager(nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    EXPECT_EQ(manager.openDoc(path), nullptr);
    EXPECT_TRUE(manager.lastError().contains(path));
    EXPECT_NE(manager.lastError(), QStringLiteral("CANCEL"));
    EXPECT_TRUE(manager.docs().isEmpty());
    EXPECT_EQ(manager.openResearchDoc(path), nullptr);
    EXPECT_FALSE(manager.lastError().isEmpty());
}

// The titles and paths are the German ones, so the test relies on German being the active
// language.
TEST(DocManager, ExamplesAndTitles)
{
    DocManager manager(nullptr);
    const QVector<ExampleProject> examples = manager.examples();
    ASSERT_EQ(examples.size(), 7);
    EXPECT_EQ(examples.at(0).title, QStringLiteral("Beispiel 1 - Türkischer Marsch (Klavier).ondprj"));
    EXPECT_EQ(examples.at(6).title, QStringLiteral("Beispiel 7 - Song 'Traum' (mit Gesang).ondprj"));
    for (const ExampleProject& example : examples) {
        EXPECT_TRUE(example.path.endsWith(QStringLiteral("-de.ondprj"))) << example.path.toStdString();
        EXPECT_TRUE(example.description.contains(QStringLiteral("<b>Zum Ausprobieren</b>")));
        EXPECT_TRUE(example.description.contains(QStringLiteral("<b>Quelle der Aufnahme</b>")));
        EXPECT_TRUE(example.description.contains(QStringLiteral("Ansonsten wurde nichts nachbearbeitet!")));
    }
    EXPECT_EQ(manager.exampleIndex(examples.at(3).path), 3);
    // Paths are compared exactly, unlike suffixes: the same path in capitals is not an example.
    EXPECT_EQ(manager.exampleIndex(examples.at(3).path.toUpper()), -1);
    // The flag asks for the example title instead of the file name. For a path that is no example
    // it makes no difference, as the last line of the test shows.
    EXPECT_EQ(manager.docTitle(examples.at(1).path, true), examples.at(1).title);
    EXPECT_EQ(manager.docTitle(examples.at(1).path, false), QFileInfo(examples.at(1).path).fileName());
    EXPECT_EQ(manager.docTitle(QStringLiteral("/a/b/c.ondprj"), true), QStringLiteral("c.ondprj"));
}

// Every example's expected checksum is that of the recording shipped beside
// its projects (examples/ of the source tree, made by tools/examples/), and
// both languages' projects are there.
TEST(DocManager, ExampleChecksumsMatchTheShippedRecordings)
{
    DocManager manager(nullptr);
    // The macro must expand to a string literal, because it is joined with the rest of the path at
    // compile time.
    const QString folder = QStringLiteral(ONDIVO_TEST_DATA_DIR "/../../examples");
    for (const ExampleProject& example : manager.examples()) {
        // Strips suffix and language: a file "name-de.ondprj" gives "name". Both languages share
        // one recording, so the checksum belongs to this stem. It must not contain a hyphen
        // itself, or it would be cut short.
        const QString stem = QFileInfo(example.path).completeBaseName().section(QLatin1Char('-'), 0, 0);
        SCOPED_TRACE(stem.toStdString());
        ASSERT_FALSE(stem.isEmpty());
        // An MD5 sum has 16 bytes, written as 32 hexadecimal digits. The comparison below is
        // exact, so the case of the letters has to match too.
        EXPECT_EQ(example.md5.size(), 32);
        EXPECT_EQ(fileMd5Hex(folder + QLatin1Char('/') + stem + QStringLiteral(".mp3")), example.md5);
        for (const char* language : { "de", "en" }) {
            EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + stem + QLatin1Char('-') + QLatin1String(language) +
                                  QStringLiteral(".ondprj"))
                            .isFile())
                << language;
        }
    }
}

// A project file may be open only once, while an audio file is just the source of a new project
// and may be opened repeatedly.
TEST_F(DocManagerFiles, OpeningTracksDocumentsAndRefusesDuplicates)
{
    const QString audio = file(QStringLiteral("Take.WAV"), "audio");
    QSignalSpy created(&manager, &DocManager::si_docCreated);
    AbstractDoc* first = manager.openDoc(audio);
    ASSERT_NE(first, nullptr); // suffixes compare without case
    AbstractDoc* second = manager.openDoc(audio);
    ASSERT_NE(second, nullptr); // an audio file always makes a new project
    EXPECT_EQ(created.count(), 2);
    EXPECT_EQ(manager.currDoc(), second);
    EXPECT_EQ(second->filePath(), audio);
    EXPECT_TRUE(second->hasFilePath());
    EXPECT_FALSE(second->isExample());
    EXPECT_EQ(second->displayName(), QStringLiteral("Take.WAV"));

    const QString project = file(QStringLiteral("p.ondprj"), "project");
    AbstractDoc* opened = manager.openDoc(project);
    ASSERT_NE(opened, nullptr);
    // Refused before a second document is added; the message names the full path so that the user
    // can tell which file is meant.
    EXPECT_EQ(manager.openDoc(project), nullptr);
    EXPECT_EQ(manager.lastError(),
              QStringLiteral("Fehler: Es ist bereits eine Datei mit dem Dateinamen '%1' geöffnet.").arg(project));

    const QString text = file(QStringLiteral("notes.txt"), "x");
    EXPECT_EQ(manager.openDoc(text), nullptr);
    EXPECT_EQ(manager.lastError(), QStringLiteral("Fehler: Unbekannte Dateiendung 'txt'."));

    // A failed load adds nothing and keeps the current document.
    EXPECT_EQ(manager.openDoc(dir.filePath(QStringLiteral("missing.ondprj"))), nullptr);
    EXPECT_TRUE(manager.lastError().startsWith(QStringLiteral("cannot read")));
    EXPECT_EQ(manager.openDoc(file(QStringLiteral("c.ondprj"), "cancel")), nullptr);
    EXPECT_EQ(manager.lastError(), QStringLiteral("CANCEL"));
    // Two documents from the audio file and one project. The four refused or failed attempts have
    // left neither an entry nor a change of the current document.
    EXPECT_EQ(manager.docs().size(), 3);
    EXPECT_EQ(manager.currDoc(), opened);
}

// Covers the refusals first, while the document is still modified, and then the successful saves,
// each of which starts from the files the previous step left behind.
TEST_F(DocManagerFiles, SavingRulesAndBackupCopies)
{
    // The second dot in the name shows that only the last suffix is replaced for the backup:
    // "song.v1.ondprj" becomes "song.v1.bak", not "song.bak".
    const QString project = file(QStringLiteral("song.v1.ondprj"), "old");
    // The cast holds because the factory of the fixture creates exactly this class for kind 0.
    auto* doc = static_cast<DocManagerTestFileDoc*>(manager.openDoc(project));
    ASSERT_NE(doc, nullptr);
    doc->text = QStringLiteral("new");
    doc->setModified(true);

    EXPECT_FALSE(manager.saveDoc(doc, dir.filePath(QStringLiteral("song.wav"))));
    EXPECT_EQ(manager.lastError(), QStringLiteral("Fehler: Speichern der Datei im Format 'wav' wird nicht unterstützt."));
    const QString other = file(QStringLiteral("other.ondprj"), "other");
    ASSERT_NE(manager.openDoc(other), nullptr);
    // The target is open in another document, so saving there would pull the file from under it.
    // The refusal must leave the file and the modified flag untouched.
    EXPECT_FALSE(manager.saveDoc(doc, other));
    EXPECT_TRUE(manager.lastError().contains(QStringLiteral("bereits eine andere Datei")));
    EXPECT_EQ(contentOf(other), QByteArray("other"));
    EXPECT_TRUE(doc->isModified());

    // Saving over the file keeps the previous version as ".bak" (the last
    // suffix replaced) and replaces an older backup.
    const QString backup = dir.filePath(QStringLiteral("song.v1.bak"));
    // Put there so that the save has to replace an existing backup; afterwards it must hold "old",
    // the content from just before the save.
    file(QStringLiteral("song.v1.bak"), "older");
    ASSERT_TRUE(manager.saveDoc(doc, project));
    EXPECT_EQ(contentOf(project), QByteArray("new"));
    EXPECT_EQ(contentOf(backup), QByteArray("old"));
    EXPECT_FALSE(doc->isModified());

    // Saving under a new name renames the document; a new file has no backup.
    const QString renamed = dir.filePath(QStringLiteral("renamed.ONDPRJ"));
    // Only one signal is expected: the path changes, but the document already counted as having a
    // file since it was opened.
    QSignalSpy name(doc, &AbstractDoc::si_nameChanged);
    ASSERT_TRUE(manager.saveDoc(doc, renamed));
    EXPECT_EQ(doc->filePath(), renamed);
    EXPECT_EQ(name.count(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("renamed.bak"))));

    // Without bakFiles no backup is made.
    DocManagConfig config;
    config.bakFiles = false;
    manager.setConfig(config);
    doc->text = QStringLiteral("third");
    ASSERT_TRUE(manager.saveDoc(doc, project));
    // At this point the project file held "new", so a backup made by mistake would have changed
    // this content from "old" to "new".
    EXPECT_EQ(contentOf(backup), QByteArray("old"));
    EXPECT_EQ(contentOf(project), QByteArray("third"));
}

TEST_F(DocManagerFiles, FailedSaveKeepsNameAndFlags)
{
    const QString project = file(QStringLiteral("a.ondprj"), "old");
    auto* doc = static_cast<DocManagerTestFileDoc*>(manager.openDoc(project));
    ASSERT_NE(doc, nullptr);
    doc->setModified(true);
    // The folders do not exist, so the file cannot be created and the document itself reports the
    // error. Path and modified flag may change only after a successful write, otherwise the
    // document would look saved.
    const QString target = dir.filePath(QStringLiteral("no/such/folder/b.ondprj"));
    EXPECT_FALSE(manager.saveDoc(doc, target));
    EXPECT_TRUE(manager.lastError().startsWith(QStringLiteral("cannot write")));
    EXPECT_EQ(doc->filePath(), project);
    EXPECT_TRUE(doc->isModified());
}

TEST(DocManager, RegistersItselfAndAnnouncesAddedDocuments)
{
    QPointer<DocManager> owner;
    // Created on the heap because the test deletes it to watch what follows. The constructor
    // enters the manager in the given pointer, and QPointer clears itself when the manager is
    // destroyed.
    auto* manager = new DocManager(&owner);
    EXPECT_EQ(owner.data(), manager);

    QSignalSpy created(manager, &DocManager::si_docCreated);
    QSignalSpy current(manager, &DocManager::si_currDocChanged);
    auto* a = new DocManagerTestDoc(QStringLiteral("a"));
    // Adding a document also makes it current, hence one signal of each sort.
    manager->addDoc(a);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(manager->currDoc(), a);

    QPointer<AbstractDoc> guard(a);
    delete manager;
    EXPECT_TRUE(owner.isNull());
    EXPECT_TRUE(guard.isNull()); // the manager owns its documents
}

// The document after the closed one becomes current, and after the last one the first: closing
// index 2 of three leads to "a", closing index 1 leads to "c".
TEST(DocManager, ClosingMakesTheNextDocumentCurrentCyclically)
{
    const struct {
        int count;
        int closed;
        const char* nextCurrent; // "" for none
        const char* remaining;
    } cases[] = { { 3, 1, "c", "a c" }, { 3, 2, "a", "a b" }, { 3, 0, "b", "b c" },
                  { 2, 1, "a", "a" },   { 1, 0, "", "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " documents, closing " << c.closed);
        DocManager manager(nullptr);
        QList<AbstractDoc*> docs;
        for (int i = 0; i < c.count; ++i) {
            docs.append(new DocManagerTestDoc(QString(QChar('a' + i))));
            manager.addDoc(docs.last());
        }
        // Which document was current does not matter.
        manager.setCurrDoc(docs.first());

        QStringList events;
        QObject::connect(&manager, &DocManager::si_currDocChanged, [&](AbstractDoc* doc) {
            events.append(QStringLiteral("current ") + (doc ? doc->objectName() : QStringLiteral("none")));
        });
        // The handler for the closed signal receives the address of a deleted document. It may
        // compare that address but not follow it, so this guard, which turns null on deletion, is
        // what proves the deletion.
        QPointer<AbstractDoc> closed(docs.at(c.closed));
        QObject::connect(&manager, &DocManager::si_docClosed, [&](AbstractDoc* doc) {
            // Emitted after the document was deleted and removed.
            events.append(QStringLiteral("closed deleted=%1 listed=%2")
                              .arg(closed.isNull())
                              .arg(manager.docs().contains(doc)));
        });

        manager.closeDoc(docs.at(c.closed));
        const QString next = QString::fromLatin1(c.nextCurrent);
        EXPECT_EQ(manager.currDoc() ? manager.currDoc()->objectName() : QString(), next);
        EXPECT_EQ(docManagerTestNames(manager.docs()).join(QLatin1Char(' ')), QString::fromLatin1(c.remaining));
        // The closed signal has to be the last event, so that its receivers already find the new
        // current document and the shortened list.
        EXPECT_EQ(events.last(), QStringLiteral("closed deleted=1 listed=0"));
    }
}

// Setting an unchanged record signals as well, so two calls give two signals; receivers cannot
// take the signal as proof of a change.
TEST(DocManager, SetConfigAlwaysAnnouncesTheRecord)
{
    DocManager manager(nullptr);
    QSignalSpy spy(&manager, &DocManager::si_configChanged);
    DocManagConfig config = manager.config();
    manager.setConfig(config);
    config.bakFiles = !config.bakFiles;
    manager.setConfig(config);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).value<DocManagConfig>(), config);
    EXPECT_EQ(manager.config(), config);
}

// Repeating a value must stay silent. The path and the flag for having a path both report through
// the name signal, so six calls give two name signals and one modified signal.
TEST(AbstractDoc, SettersSignalOnlyRealChanges)
{
    DocManagerTestDoc doc(QStringLiteral("d"));
    EXPECT_EQ(doc.filePath(), QStringLiteral("Unbenannt"));
    EXPECT_FALSE(doc.hasFilePath());
    QSignalSpy name(&doc, &AbstractDoc::si_nameChanged);
    QSignalSpy modified(&doc, &AbstractDoc::si_modifiedChanged);
    doc.setFilePath(QStringLiteral("/x.ondprj"));
    doc.setFilePath(QStringLiteral("/x.ondprj"));
    doc.setHasFilePath(true);
    doc.setHasFilePath(true);
    doc.setModified(true);
    doc.setModified(true);
    EXPECT_EQ(name.count(), 2);
    EXPECT_EQ(modified.count(), 1);

    // The flag is static, shared by all documents, and holds only while the change signal is being
    // sent. The handler runs inside emitChanged, so it can record the value before the call
    // returns.
    bool changingInside = false;
    QObject::connect(&doc, &AbstractDoc::si_changed, [&]() { changingInside = AbstractDoc::isChanging(); });
    doc.emitChanged(3);
    EXPECT_TRUE(changingInside);
    EXPECT_FALSE(AbstractDoc::isChanging());
}

// These signals carry references and so work as questions: a receiver writes its answer into the
// argument, and the sender reads it after the emit. This needs direct connections, which run
// before the emit returns.
TEST(RecogDocCom, ReceiversAnswerThroughTheReferences)
{
    RecogDocCom com;
    RecogDocComQueryAudioFile query;
    // The default answer is to cancel, so a question that no receiver answers counts as declined.
    EXPECT_EQ(query.answer, QStringLiteral("CANCEL"));
    EXPECT_FALSE(query.acceptAllowed);
    QObject::connect(&com, &RecogDocCom::si_queryAudioFile,
                     [](RecogDocComQueryAudioFile& q) { q.answer = QStringLiteral("FORCE"); });
    // The text goes in as a folder and comes back as a file, here from "/music" to "/music/x.wav".
    QObject::connect(&com, &RecogDocCom::si_selectAudioFile, [](QString& name) { name += QStringLiteral("/x.wav"); });
    QObject::connect(&com, &RecogDocCom::si_createFromAudioFile, [](RecogAudioSource& info) { info.valid = false; });
    emit com.si_queryAudioFile(query);
    EXPECT_EQ(query.answer, QStringLiteral("FORCE"));
    QString name = QStringLiteral("/music");
    emit com.si_selectAudioFile(name);
    EXPECT_EQ(name, QStringLiteral("/music/x.wav"));
    RecogAudioSource info;
    info.valid = true;
    emit com.si_createFromAudioFile(info);
    EXPECT_FALSE(info.valid);
}
