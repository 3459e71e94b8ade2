/*
 * Keeps the list of open documents and the current one, and opens, saves and closes them. Opening
 * leads from the suffix to a document kind, through the factory to a new document that loads
 * itself, and ends in addDoc, which takes ownership and announces it. The open and save calls put
 * their error text into m_lastError. The constructor builds the table of example projects, which
 * openDoc uses to recognise them, and reads the settings, which are written back when App signals
 * it.
 */
#include "document/DocManager.h"

#include "app/App.h"
#include "document/AbstractDoc.h"
#include "document/DocFileTypes.h"
#include "document/RecogDoc.h"
#include "tools/Tools.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

const char* const DocManager::settingsGroup = "kernel/docManager";

DocManager::DocManager(QPointer<DocManager>* owner)
    : QObject(nullptr)
    , m_docFactory(createDoc)
{
    qRegisterMetaType<AbstractDoc*>("AbstractDoc*");
    // The caller's pointer is valid from here on, while the rest of the constructor still runs. As
    // a QPointer it turns null by itself when the manager is destroyed.
    if (owner)
        *owner = this;
    if (const App* app = App::instance())
        m_research = app->researchConfig();
    buildExamples();
    readSettings();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &DocManager::writeSettings);
}

DocManager::~DocManager()
{
    // The members are cleared before the documents are deleted, so code that asks the manager
    // during a document's destruction finds neither a list entry nor a current document. No
    // signals are emitted on this path.
    const QList<AbstractDoc*> docs = m_docs;
    m_docs.clear();
    m_currDoc = nullptr;
    qDeleteAll(docs);
}

void DocManager::setCurrDoc(AbstractDoc* pDoc)
{
    if (pDoc == m_currDoc)
        return;
    m_currDoc = pDoc;
    emit si_currDocChanged(pDoc);
}

void DocManager::setConfig(const DocManagConfig& config)
{
    // Unlike setCurrDoc this emits even when the new value equals the old one.
    m_config = config;
    emit si_configChanged(m_config);
}

// From here on the manager owns the document. Listeners hear si_docCreated before
// si_currDocChanged, so they know a document by the time it becomes current. Null and documents
// already in the list are ignored.
void DocManager::addDoc(AbstractDoc* pDoc)
{
    if (!pDoc || m_docs.contains(pDoc))
        return;
    m_docs.append(pDoc);
    emit si_docCreated(pDoc);
    setCurrDoc(pDoc);
}

void DocManager::closeDoc(AbstractDoc* pDoc)
{
    AbstractDoc* next = nullptr;
    if (m_docs.size() >= 2) {
        const int index = m_docs.indexOf(pDoc);
        // The successor in the list takes over, wrapping at the end: of A, B and C, closing B
        // selects C and closing C selects A. A document not in the list selects the first one.
        next = m_docs.at(index < 0 ? 0 : (index + 1) % m_docs.size());
    }
    // The switch comes before the deletion, so slots of si_currDocChanged run while the old
    // document still exists.
    setCurrDoc(next);
    delete pDoc;
    m_docs.removeAll(pDoc);
    emit si_docClosed(pDoc);
}

void DocManager::readSettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(settingsGroup));
    // The record opens its own sub-group inside this one, so the full key is
    // kernel/docManager/config/bakFiles. writeSettings must nest the groups in the same way, or
    // the stored value is not found again.
    m_config.serialize(settings, QStringLiteral("config"), false);
    settings.endGroup();
}

void DocManager::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(settingsGroup));
    m_config.serialize(settings, QStringLiteral("config"), true);
    settings.endGroup();
}

int DocManager::exampleIndex(const QString& path) const
{
    for (int i = 0; i < m_examples.size(); ++i) {
        // The comparison is exact, so a path counts as an example only when spelled as
        // buildExamples composed it.
        if (m_examples.at(i).path == path)
            return i;
    }
    return -1;
}

QString DocManager::docTitle(const QString& path, bool exampleTitle) const
{
    const int example = exampleTitle ? exampleIndex(path) : -1;
    if (example >= 0)
        return m_examples.at(example).title;
    return QFileInfo(path).fileName();
}

// Compares paths as plain strings. With skipAudio a path with an audio suffix never matches a
// transcription document, so openDoc can open the same recording more than once, while a project
// file is refused the second time. saveDoc passes its own document as exclude so that saving under
// the current name is not taken for a conflict.
AbstractDoc* DocManager::findDoc(const QString& path, AbstractDoc* exclude, bool skipAudio) const
{
    const QString suffix = QFileInfo(path).suffix();
    for (AbstractDoc* doc : m_docs) {
        if (doc == exclude)
            continue;
        if (skipAudio && DocFileTypes(doc->docKind(), true).openSuffixes.contains(suffix, Qt::CaseInsensitive))
            continue;
        if (doc->hasFilePath() && doc->filePath() == path)
            return doc;
    }
    return nullptr;
}

AbstractDoc* DocManager::openDoc(const QString& path)
{
    if (findDoc(path, nullptr, true)) {
        m_lastError = tr("Fehler: Es ist bereits eine Datei mit dem Dateinamen '%1' geöffnet.").arg(path);
        return nullptr;
    }
    const QString suffix = QFileInfo(path).suffix();
    int kind = -1;
    if (!docKindForSuffix(suffix, false, kind)) {
        m_lastError = tr("Fehler: Unbekannte Dateiendung '%1'.").arg(suffix);
        return nullptr;
    }
    AbstractDoc* doc = createAndLoad(kind, path);
    if (!doc)
        return nullptr;
    // Path and example flag are set before addDoc, so that slots of si_docCreated and
    // si_currDocChanged see the finished state.
    doc->setFilePath(path);
    doc->setHasFilePath(true);
    const int example = exampleIndex(path);
    if (example >= 0) {
        // The checksum is taken over the content file, and over the opened file itself only when
        // the document names none. An empty checksum never counts as a match.
        QString content = doc->contentFilePath();
        if (content.isEmpty())
            content = path;
        const QString md5 = fileMd5Hex(content);
        doc->setExample(!md5.isEmpty() && md5 == m_examples.at(example).md5);
    } else {
        doc->setExample(false);
    }
    addDoc(doc);
    return doc;
}

// Creates kind 0 directly, without a suffix lookup or a search for a document already open,
// because the name is not treated as a file path.
AbstractDoc* DocManager::openResearchDoc(const QString& name)
{
    m_lastError.clear();
    AbstractDoc* created = m_docFactory ? m_docFactory(0) : nullptr;
    // The cast gives null both for a missing document and for one of another class. Deleting
    // created covers both cases, since deleting null does nothing.
    auto* doc = qobject_cast<RecogDoc*>(created);
    if (!doc) {
        delete created;
        // The transcription document is not part of this program version yet.
        m_lastError = tr("Fehler: Das Forschungs-Dok '%1' kann mit dieser Programmversion nicht geöffnet werden.")
                          .arg(name);
        return nullptr;
    }
    QString error;
    if (!doc->loadForschungDoc(name, m_research.datasetRoot, &error)) {
        delete doc;
        // A failure without a message is reported as "CANCEL", the same word that CWaveFileIO uses
        // for a cancelled load.
        m_lastError = error.isEmpty() ? QStringLiteral("CANCEL") : error;
        return nullptr;
    }
    doc->setFilePath(name);
    // Without a file path findDoc passes this document over, and displayName shows the name
    // unchanged instead of cutting it down to a file name.
    doc->setHasFilePath(false);
    addDoc(doc);
    return doc;
}

// On success the new document belongs to the caller until addDoc takes it over; on failure it is
// already deleted.
AbstractDoc* DocManager::createAndLoad(int kind, const QString& path)
{
    AbstractDoc* doc = m_docFactory ? m_docFactory(kind) : nullptr;
    if (!doc) {
        // The transcription document is not part of this program version yet.
        m_lastError = tr("Fehler: Die Datei '%1' kann mit dieser Programmversion nicht geöffnet werden.").arg(path);
        return nullptr;
    }
    // Cleared because load receives m_lastError itself, and a message from an earlier call must
    // not remain in it.
    m_lastError.clear();
    if (!doc->load(path, m_lastError)) {
        delete doc;
        return nullptr;
    }
    return doc;
}

bool DocManager::saveDoc(AbstractDoc* pDoc, const QString& path)
{
    if (!pDoc)
        return false;
    // Audio suffixes are not skipped here: no two documents with a file path may end up with the
    // same one through saving.
    if (findDoc(path, pDoc, false)) {
        m_lastError = tr("Fehler: Die Datei kann nicht unter dem gewünschten Namen '%1' gespeichert werden, da "
                         "bereits eine andere Datei mit diesem Dateinamen geöffnet ist.")
                          .arg(path);
        return false;
    }
    const QString suffix = QFileInfo(path).suffix();
    // Kind 0 can be saved only as "ondprj". Sound documents have no save suffixes, so they are
    // always refused here.
    if (!DocFileTypes(pDoc->docKind(), false).saveSuffixes.contains(suffix, Qt::CaseInsensitive)) {
        m_lastError = tr("Fehler: Speichern der Datei im Format '%1' wird nicht unterstützt.").arg(suffix);
        return false;
    }
    if (m_config.bakFiles && QFileInfo(path).isFile()) {
        // A copy, never a rename: the old file stays in place until the
        // document has written the new one completely.
        const QString backup = fileWithoutSuffix(path) + QStringLiteral(".bak");
        // QFile::copy does not overwrite an existing file, so the previous backup has to go first.
        QFile::remove(backup);
        QFile::copy(path, backup);
    }
    m_lastError.clear();
    if (!pDoc->save(path, m_lastError))
        return false;
    // Reached only after a successful save; a failed one leaves name and modified state as they
    // were.
    pDoc->setFilePath(path);
    pDoc->setHasFilePath(true);
    pDoc->setModified(false);
    return true;
}

void DocManager::buildExamples()
{
    // The recordings are our own renderings (tools/examples/), so the
    // checksums below change only when the examples are made anew.
    struct Entry {
        // File name without language and suffix; it has to agree with the files in the examples
        // folder.
        const char* stem;
        const char* md5;
        QString title;
        QString description;
    };
    // The first arg fills only %1 and leaves %2 open for the text that ownRecording inserts.
    const QString source = QStringLiteral("<br><br><b>%1</b><br>%2").arg(tr("Quelle der Aufnahme"));
    const QString tryIt = QStringLiteral("<br><br><b>%1</b><br>").arg(tr("Zum Ausprobieren"));
    const QString untouched = tr("Ansonsten wurde nichts nachbearbeitet!");
    const QString ownRecording =
        source.arg(tr("Eigene Wiedergabe einer Bearbeitung eines gemeinfreien Stücks mit FluidSynth und dem "
                      "General-MIDI-Soundfont FluidR3_GM (MIT-Lizenz); frei verwendbar."));
    const Entry entries[] = {
        { "marsch", "6404acf0966ed73d9649de41cdceaacb",
          tr("Beispiel 1 - Türkischer Marsch (Klavier).ondprj"),
          tr("Beim Anlegen des Projekts: Nur Klavier, ein Klavier-System, a-Moll, 2/4-Takt.") + QLatin1Char(' ') +
              untouched + tryIt + tr("Spielen Sie die Noten mit und ohne Originalaufnahme ab.") +
              ownRecording },
        { "ragtime", "6af19930e0d1000f4e0091646953ca4c",
          tr("Beispiel 2 - Ragtime (Klavier).ondprj"),
          tr("Beim Anlegen des Projekts: Nur Klavier, ein Klavier-System, C-Dur, 2/4-Takt.") + QLatin1Char(' ') +
              untouched + tryIt + tr("Ändern Sie die Quantisierung und vergleichen Sie das Notenbild.") +
              ownRecording },
        { "quintett", "6ac61872d48b711ab6a27318505bc60c",
          tr("Beispiel 3 - Quintett Klavier-Streicher.ondprj"),
          tr("Beim Anlegen des Projekts: Klavier und Streicher, fünf Stimmen, Tempo 60 bis 120.") +
              QLatin1Char(' ') + untouched + tryIt + tr("Blenden Sie einzelne Stimmen ein und aus.") +
              ownRecording },
        { "blaeser", "038cf1f52ce1a04649a1b82c08e46986",
          tr("Beispiel 4 - Bläserquintett.ondprj"),
          tr("Beim Anlegen des Projekts: Bläser, fünf Stimmen, Tempo 60 bis 120.") + QLatin1Char(' ') +
              untouched + tryIt + tr("Weisen Sie Töne per Drag and Drop anderen Stimmen zu.") +
              ownRecording },
        { "konzert", "97f3268ccf913a64ceccf863c619b3b7",
          tr("Beispiel 5 - Konzert Klavier-Streicher-Bläser.ondprj"),
          tr("Beim Anlegen des Projekts: Klavier, Streicher und Bläser, Tempo 80 bis 160.") + QLatin1Char(' ') +
              untouched + tryIt + tr("Ändern Sie die Empfindlichkeit der Erkennung.") +
              ownRecording },
        { "schuld", "05b8cd0e79b5c71b57483760807269c8",
          tr("Beispiel 6 - Song 'Schuld' (mit Gesang).ondprj"),
          tr("Beim Anlegen des Projekts: Pop mit Gesang, 4/4-Takt.") + QLatin1Char(' ') + untouched + tryIt +
              tr("Lassen Sie die Harmonien erkennen und exportieren Sie ein Leadsheet.") +
              ownRecording },
        { "traum", "c820ed098c9400843c2b71f4adf159aa",
          tr("Beispiel 7 - Song 'Traum' (mit Gesang).ondprj"),
          tr("Beim Anlegen des Projekts: Pop mit Gesang, 4/4-Takt.") + QLatin1Char(' ') + untouched + tryIt +
              tr("Vergleichen Sie Melodie und Begleitstimmen.") +
              ownRecording },
    };
    const App* app = App::instance();
    const QString folder = app ? app->examplesDir() : QString();
    const QString language = app ? app->baseLanguage() : QStringLiteral("de");
    m_examples.clear();
    for (const Entry& entry : entries) {
        // With the folder "/ex" and the language "de" the first entry gives
        // "/ex/marsch-de.ondprj". Without an App the folder is empty and the path starts at the
        // slash.
        ExampleProject example;
        example.path = folder + QLatin1Char('/') + QLatin1String(entry.stem) + QLatin1Char('-') + language +
                       QStringLiteral(".ondprj");
        example.title = entry.title;
        // A project counts as the unchanged example only while its recording
        // is the one it was made from.
        example.md5 = QLatin1String(entry.md5);
        example.description = entry.description;
        m_examples.append(example);
    }
}
