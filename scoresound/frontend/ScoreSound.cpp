/*
 * Binds a dynamically loaded library through a table of function pointers and converts the
 * program's sounds and notes to and from the packed records its entry points take. init() tries
 * the folders in turn, fills the table and applies the start-up settings. Later calls test a slot
 * with has() before entry() casts it, so an absent export ends in a failure value or no action.
 * Sounds travel in descriptor blocks: toDescriptor() fills one, an entry point reads or edits it,
 * and fromDescriptor() turns a chooser's result back into a sound. The destructor disconnects from
 * the library before unloading it.
 */
#include "frontend/ScoreSound.h"

#include "records/ScoreSoundRecords.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace ScoreSoundAbi;

namespace VezEdaviv {

namespace {

// What every slot holds until the library resolves its name. It is never
// called: a slot still holding it counts as a failure of that call.
void entryStub() {}

// Built on first use and shared by all instances, so the list can be set before any ScoreSound
// exists.
QStringList& preloadNames()
{
    static QStringList names;
    return names;
}

// Dependency handles stay loaded for the life of the process. Their list is
// never destroyed either: a list destroyed at the program's end would leave
// the handles behind with nothing pointing to them.
QList<QLibrary*>& dependencyHandles()
{
    static QList<QLibrary*>* const handles = new QList<QLibrary*>;
    return *handles;
}

// The width in "%02i" is a minimum: 1 gives "C01", 97 gives "C97" and 138 gives "C138".
QString entryName(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "C%02i", i);
    return QString::fromLatin1(buf);
}

} // namespace

// Filling every slot with the stub makes has() answer false until a library is loaded; the loading
// itself waits for init().
ScoreSound::ScoreSound(const QString& language)
    : QObject(nullptr)
    , m_language(language)
    , m_slots(EntryCount, &entryStub)
{
}

// The order matters: everything that calls into the library or touches its objects has to happen
// while its code is still mapped, so unloading comes last.
ScoreSound::~ScoreSound()
{
    if (m_loaded) {
        if (has(86))
            entry<Entry::C86>(86)();
        QObject* obj = has(1) ? entry<Entry::C01>(1)() : nullptr;
        if (obj)
            disconnect(obj, nullptr, this, nullptr);
        // Signals or events still queued for this object are dropped before the library that may
        // have posted them goes away.
        QCoreApplication::removePostedEvents(this);
        unloadLibrary();
        m_loaded = false;
    }
}

// Replaces the whole list and affects only later loads, so it has to be called before init().
void ScoreSound::setPreloadList(const QStringList& names)
{
    preloadNames() = names;
}

QStringList ScoreSound::preloadList()
{
    return preloadNames();
}

// The match is exact and case-sensitive: "us" gives 5, while "US" or an empty string falls through
// to 10.
int ScoreSound::languageCode(const QString& language)
{
    static const struct { const char* name; int code; } codes[] = {
        { "de", 1 }, { "fi", 3 }, { "us", 5 }, { "gb", 6 }, { "nl", 7 }, { "pl", 9 }, { "fr", 11 },
    };
    for (const auto& c : codes)
        if (language == QLatin1String(c.name))
            return c.code;
    return 10;
}

bool ScoreSound::has(int i) const
{
    return i >= 0 && i < m_slots.size() && m_slots[i] != &entryStub;
}

// The first folder whose library loads ends the search. A second call after success returns at
// once and ignores its arguments; after a failure it may be called again with other folders.
bool ScoreSound::init(const QStringList& folders, bool useReloadThread)
{
    if (m_loaded)
        return true;
    m_useReloadThread = useReloadThread;
    for (const QString& folder : folders) {
        const QString path = folder + QStringLiteral("/zezerer");
        const int code = languageCode(m_language);
        qDebug() << "ScoreSound::init, before OpenDll - path:" << path;
        if (loadLibrary(path, code) == 0) {
            qDebug().noquote() << tr("zezerer-Bibliothek %1 erfolgreich geladen.").arg(path);
            m_loaded = true;
            break;
        }
    }
    if (!m_loaded) {
        m_lastError = tr("Fehler beim Laden der zezerer-Bibliothek (Pfade %1).").arg(folders.join(QStringLiteral(", ")));
        // Kept apart from m_lastError, which later failures overwrite, so that checkLoaded() can
        // still report why loading failed.
        m_loadError = m_lastError;
        return false;
    }
    if (has(92)) {
        // Each call passes a mask and a value: 0x1000 with 0x1000 sets that bit, 0x100 with 0
        // clears it. The 0x2000000 bit is touched only when the reload thread is wanted.
        const auto c92 = entry<Entry::C92>(92);
        if (useReloadThread)
            c92(0x2000000, 0x2000000);
        c92(0x100, 0);
        c92(0xA00, 0);
        c92(0x1000, 0x1000);
        c92(0x4000000, 0);
    }
    if (has(97))
        entry<Entry::C97>(97)(-1.0, 1.0);
    QObject* obj = has(1) ? entry<Entry::C01>(1)() : nullptr;
    // The object is known here only as a QObject, so the connection uses the text form of the
    // signal, matched at run time, and forwards it directly to si_help.
    if (obj)
        connect(obj, SIGNAL(Help(QString)), this, SIGNAL(si_help(QString)));
    return true;
}

int ScoreSound::loadLibrary(const QString& path, int language)
{
    qDebug("language=%1i", language);
    std::fill(m_slots.begin(), m_slots.end(), &entryStub);
    // Dependencies have to be in memory before the library that links to them is loaded.
    preloadDependencies(path);
    m_library = new QLibrary(path);
    if (!m_library->load()) {
        qWarning().noquote() << m_library->errorString();
        delete m_library;
        m_library = nullptr;
        return -1;
    }
    for (int i = 0; i < EntryCount; ++i) {
        // An export that cannot be resolved leaves the stub in its slot and does not make the load
        // fail.
        if (QFunctionPointer f = m_library->resolve(entryName(i).toLatin1().constData()))
            m_slots[i] = f;
    }
    if (has(112))
        entry<Entry::C112>(112)(language);
    if (has(105))
        entry<Entry::C105>(105)();
    return 0;
}

void ScoreSound::preloadDependencies(const QString& path)
{
    // Only by absolute path from the library's folder, under each one's own
    // name: nothing is looked up by bare name.
    const QString folder = QFileInfo(path).absolutePath();
    // A dependency that fails to load is logged and skipped; the attempt to load the main library
    // still follows.
    for (const QString& name : preloadNames()) {
        auto* lib = new QLibrary(QDir(folder).filePath(name));
        if (lib->load()) {
            dependencyHandles().append(lib);
        } else {
            qWarning().noquote() << lib->errorString();
            delete lib;
        }
    }
}

// C106 has to run before the unload. Afterwards the slots hold addresses of unmapped code, so they
// are all set back to the stub.
void ScoreSound::unloadLibrary()
{
    if (!m_library)
        return;
    if (has(106))
        entry<Entry::C106>(106)();
    qDebug() << "unloading DLL";
    m_library->unload();
    qDebug() << "deleting DLL instance";
    delete m_library;
    m_library = nullptr;
    std::fill(m_slots.begin(), m_slots.end(), &entryStub);
}

// Restores the stored load error as lastError(), even if another message has replaced it since;
// the general text serves when init() has not failed before.
bool ScoreSound::checkLoaded()
{
    if (m_loaded)
        return true;
    m_lastError = !m_loadError.isEmpty() ? m_loadError : tr("Fehler: Die zezerer-Bibliothek wurde nicht geladen.");
    return false;
}

// The block must already be initialised, because setText() releases the old text of each slot
// first. Program 200 is stored three ways: 200 in fullProgram, 72 in program (200 & 0x7F) and 72
// in upperProgram (200 - 128). Preferred channel 10 becomes 0x98, that is 9 in the upper four bits
// plus the marker bit 0x08; 0 or less leaves the byte 0.
void ScoreSound::toDescriptor(const ScoreSoundSound& sound, SoundDescriptorBlock& block)
{
    SoundDescriptor& d = block.desc;
    SoundDescriptorExt& e = block.ext;
    d.kind = 0xFF;
    d.program = sound.percussion ? 0x81 : std::uint8_t(sound.instr & 0x7F);
    d.volume = std::uint8_t(sound.volume & 0xFF);
    d.fixed3 = 0xF7;
    d.fixed4 = 0;
    d.panorama = std::int8_t(std::uint8_t(sound.panorama & 0xFF));
    d.channel = sound.preferredChannel > 0 ? std::uint8_t(0x08 | (((sound.preferredChannel - 1) & 0x0F) << 4)) : 0;
    d.ext = &e;
    e.fullProgram = sound.percussion ? 256 : sound.instr;
    e.upperProgram = (!sound.percussion && sound.instr >= 128) ? std::uint8_t(sound.instr - 128) : 0xFF;
    setText(e.device, sound.device);
    setText(e.sample, sound.sample);
    setText(e.genericSound, sound.genericSound);
}

// Reads the program from fullProgram alone, since the choosers are handed only the extension. A
// blank -1 becomes program 0, and 256 becomes program 255 with percussion set. Channel byte 0x98
// gives 9 + 1 = 10; without bit 0x08 the result is 0.
ScoreSoundSound ScoreSound::fromDescriptor(const SoundDescriptorBlock& block)
{
    ScoreSoundSound s;
    const SoundDescriptor& d = block.desc;
    const SoundDescriptorExt& e = block.ext;
    // The int() copies matter in these lines: std::clamp takes references, and the packed members
    // may be unaligned.
    s.instr = std::clamp(int(e.fullProgram), 0, 255);
    s.percussion = e.fullProgram == 256;
    s.volume = std::clamp(int(d.volume), 0, 127);
    s.panorama = std::clamp(int(d.panorama), -64, 63);
    s.device = text(e.device);
    s.sample = text(e.sample);
    s.genericSound = text(e.genericSound);
    s.preferredChannel = std::clamp((d.channel & 0x08) ? (d.channel >> 4) + 1 : 0, 0, 16);
    return s;
}

int ScoreSound::createVoice(ScoreSoundSound& sound, QString* deviceOut)
{
    if (deviceOut)
        deviceOut->clear();
    if (!checkLoaded())
        return -1;
    BlankDescriptor d;
    toDescriptor(sound, d.block);
    // The result is cut to 16 bits and read as signed, so a returned 0xFFFF counts as -1 and
    // therefore as a failure.
    const int h = has(14) ? int(std::int16_t(entry<Entry::C14>(14)(&d.block.desc))) : -1;
    if (h < 0) {
        m_lastError = tr("Fehler beim Erstellen einer zezerer-Stimme.");
        return -1;
    }
    const int r = has(119) ? entry<Entry::C119>(119)(h) : -1;
    if (r < 0) {
        m_lastError = tr("Fehler/Abbruch beim Laden der Klänge.");
        // The voice already exists at this point, so it is deleted again; the caller gets no
        // handle with which to do so.
        if (has(15))
            entry<Entry::C15>(15)(h);
        return -1;
    }
    if (deviceOut) {
        // The answer goes into a separate blank extension, so deviceOut stays empty if the slot is
        // not bound.
        BlankExtension out;
        if (has(138))
            entry<Entry::C138>(138)(&d.block.ext, &out.ext, 0x80000);
        *deviceOut = text(out.ext.device);
    }
    return h;
}

// Accepts the -1 of a failed createVoice() and does nothing with it.
void ScoreSound::deleteVoice(int handle)
{
    if (m_loaded && handle >= 0 && has(15))
        entry<Entry::C15>(15)(handle);
}

// Reads the voice's current descriptor with C18, changes only the requested fields and writes it
// back with C17. Values are clamped, so volume 200 becomes 127.
void ScoreSound::setVoiceVolPan(int handle, int volume, int pan)
{
    if (!m_loaded || handle < 0 || (volume == INT_MIN && pan == INT_MIN))
        return;
    BlankDescriptor d;
    // Without a successful read the block still holds its blank defaults, and writing those back
    // would overwrite the voice's sound.
    if (!has(18) || entry<Entry::C18>(18)(handle, &d.block.desc) != 0)
        return;
    if (volume != INT_MIN)
        d.block.desc.volume = std::uint8_t(std::clamp(volume, 0, 127));
    if (pan != INT_MIN)
        d.block.desc.panorama = std::int8_t(std::clamp(pan, -64, 63));
    if (has(17))
        entry<Entry::C17>(17)(handle, &d.block.desc);
}

// Both results are cleared first, so they come back empty when the library is not loaded. C138
// delivers the name in the device slot and the description in the sample slot.
void ScoreSound::soundNames(const ScoreSoundSound& sound, QString& name, QString& description)
{
    name.clear();
    description.clear();
    if (!m_loaded)
        return;
    BlankDescriptor d;
    toDescriptor(sound, d.block);
    BlankExtension out;
    if (has(138))
        entry<Entry::C138>(138)(&d.block.ext, &out.ext, 0x30000);
    name = text(out.ext.device);
    description = text(out.ext.sample);
}

// The result keeps the order and length of the requests. Only local buffers are written and the
// members are only read, which the use from two threads relies on.
QList<int> ScoreSound::playNotes(const QList<NoteRequest>& notes, int shift)
{
    QList<int> result;
    result.reserve(notes.size());
    for (int i = 0; i < notes.size(); ++i)
        result.append(-1);
    if (!m_loaded || !has(83))
        return result;
    QVector<NoteStartRecord> records;
    // Skipped notes leave no record, so record k need not belong to request k; this list leads
    // back to the request's index.
    QVector<int> requestOf;
    records.reserve(notes.size());
    requestOf.reserve(notes.size());
    for (int i = 0; i < notes.size(); ++i) {
        const NoteRequest& n = notes[i];
        int pitch = n.pitch;
        int fine = n.fine;
        if (shift != INT_MIN) {
            // Splits the total detuning into whole semitones and a rest from -500 to 499. Shift
            // 1700 with fine 0 and pitch 60 gives s = 2, pitch 62 and fine -300; a total of 500
            // rounds up to s = 1 and fine -500. The sum is 64 bits wide so that it cannot overflow
            // an int.
            const long long d = (long long)shift + n.fine;
            const long long s = (long long)std::floor(double(d) / 1000.0 + 0.5);
            pitch = int(n.pitch + s);
            fine = int(d - 1000 * s);
        }
        // Tested after the shift, since 126 raised by two semitones is no longer a valid key; that
        // request keeps its -1.
        if (pitch < 0 || pitch > 127)
            continue;
        NoteStartRecord r;
        r.voice = std::uint16_t(n.voice & 0xFFFF);
        r.pitch = std::uint8_t(pitch);
        r.status = 0x90;
        r.fine = std::int16_t(fine & 0xFFFF);
        r.velocityOrId = std::int16_t(n.velocity & 0xFFFF);
        r.fixed = -1;
        records.append(r);
        requestOf.append(i);
    }
    if (records.isEmpty())
        return result;
    // All notes start in one call, which overwrites each record's velocity with the note id read
    // below.
    entry<Entry::C83>(83)(records.size(), records.data(), int(sizeof(NoteStartRecord)), -1);
    for (int k = 0; k < records.size(); ++k)
        result[requestOf[k]] = records[k].velocityOrId;
    return result;
}

// The library takes a contiguous array of 16-bit ids, so the int list is narrowed into a local
// buffer that lives until the call returns.
void ScoreSound::stopNotes(const QList<int>& ids)
{
    if (!m_loaded || ids.isEmpty() || !has(23))
        return;
    QVector<std::uint16_t> low;
    low.reserve(ids.size());
    for (int id : ids)
        low.append(std::uint16_t(id & 0xFFFF));
    entry<Entry::C23>(23)(low.size(), low.data());
}

QStringList ScoreSound::deviceNames()
{
    QStringList list;
    // The library fills this QStringList in place, which requires both sides to use a
    // binary-compatible Qt.
    if (m_loaded && has(69))
        entry<Entry::C69>(69)(1, &list);
    return list;
}

void ScoreSound::setDefaultDevice(const QString& name)
{
    if (m_loaded && has(75)) {
        const QString copy = name;
        entry<Entry::C75>(75)(&copy);
    }
}

void ScoreSound::unloadSoundfonts()
{
    if (m_loaded && has(74))
        entry<Entry::C74>(74)(0);
}

bool ScoreSound::installDefaultSoundfont(QWidget* parent, bool extra)
{
    if (!checkLoaded())
        return false;
    const int r = has(67) ? entry<Entry::C67>(67)(parent, 4 + (extra ? 128 : 0), nullptr, nullptr) : -1;
    // Bit 0x400 is ignored, so 0 and 0x400 both count as success, while -1 from an unbound slot
    // fails. The error text is emptied here, which lets a caller tell this case from a library
    // that is not loaded.
    if ((unsigned(r) & ~0x400u) != 0) {
        m_lastError.clear();
        return false;
    }
    return true;
}

// True says only that the library is loaded; the dialog's own result is not evaluated. Empty texts
// are passed as null, and textB goes before textA.
bool ScoreSound::soundfontDialog(QWidget* parent, bool open, const QString& textA, const QString& textB, bool extra)
{
    if (!checkLoaded())
        return false;
    if (has(67))
        entry<Entry::C67>(67)(parent, (open ? 3 : 0) | (extra ? 128 : 0), textB.isEmpty() ? nullptr : &textB,
                              textA.isEmpty() ? nullptr : &textA);
    return true;
}

namespace {

// Maps both corners to screen coordinates. QRect's bottom right is inclusive, so a 100 x 20 widget
// at (300, 200) gives (300, 200) to (399, 219), the same size. Without an anchor the rectangle is
// null.
QRect globalRect(QWidget* anchor)
{
    if (!anchor)
        return QRect();
    const QRect r = anchor->rect();
    return QRect(anchor->mapToGlobal(r.topLeft()), anchor->mapToGlobal(r.bottomRight()));
}

} // namespace

// The chooser edits only the extension, so volume, panorama and channel return as toDescriptor()
// stored them. The sound is replaced only on a choice and stays untouched on cancel.
bool ScoreSound::selectDevice(ScoreSoundSound& sound, QWidget* anchor, bool a, bool b)
{
    if (!m_loaded || !has(107))
        return false;
    const QRect rect = globalRect(anchor);
    BlankDescriptor d;
    toDescriptor(sound, d.block);
    // a takes precedence over b when both are set.
    const unsigned flags = a ? 0x24010000u : (b ? 0x10000u : 0x40010000u);
    const bool chosen = entry<Entry::C107>(107)(anchor ? anchor->window() : nullptr, &rect, flags, &d.block.ext);
    if (chosen)
        sound = fromDescriptor(d.block);
    return chosen;
}

bool ScoreSound::selectSound(ScoreSoundSound& sound, QWidget* anchor, bool a, bool b)
{
    if (!m_loaded || !has(108))
        return false;
    const QRect rect = globalRect(anchor);
    BlankDescriptor d;
    toDescriptor(sound, d.block);
    // The value 0x210000 is common to all three cases; a adds 0x4000000, otherwise b adds
    // 0x8000000.
    const unsigned flags = a ? 0x4210000u : (b ? 0x8210000u : 0x210000u);
    const bool chosen = entry<Entry::C108>(108)(anchor ? anchor->window() : nullptr, &rect, flags, &d.block.ext);
    if (chosen)
        sound = fromDescriptor(d.block);
    return chosen;
}

void ScoreSound::playSoundTest(const ScoreSoundSound& sound, bool single)
{
    if (!m_loaded || !has(140))
        return;
    const QByteArray tune = QString::fromLatin1(single ? "t580c" : "t580cegC").toLatin1();
    BlankDescriptor d;
    toDescriptor(sound, d.block);
    // Override cursors need a QApplication; under a plain QCoreApplication the cast yields null
    // and the tune plays without one. Each set must be paired with a restore, because Qt stacks
    // them.
    const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    entry<Entry::C140>(140)(tune.constData(), &d.block.desc, 1);
    if (cursor)
        QApplication::restoreOverrideCursor();
}

void ScoreSound::setIcons(const QVector<int>& ids, const QVector<QIcon>& icons)
{
    if (!m_loaded || !has(162))
        return;
    // Ids and icons are paired by index; surplus entries in the longer list are ignored.
    for (int i = 0; i < ids.size() && i < icons.size(); ++i)
        entry<Entry::C162>(162)(ids[i], &icons[i]);
}

// The widget's code lives in the library, so the widget has to be destroyed before this object
// unloads it. A null result leaves lastError() unchanged.
QWidget* ScoreSound::createTemplateEditor(QWidget* parent)
{
    if (!m_loaded || !has(51))
        return nullptr;
    return entry<Entry::C51>(51)(parent);
}

} // namespace VezEdaviv
