// The entry points of the score-sound library "zezerer": the only symbols
// the library exports. Their signatures are those the program's binding
// calls (ScoreSoundRecords.h).

#include "records/ScoreSoundRecords.h"
#include "ZezererDialogs.h"
#include "ZezererEngine.h"
#include "ZezererObject.h"
#include "ZezererSoundfonts.h"
#include "ZezererStaffTable.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRect>
#include <QThread>
#include <QWidget>

#include <type_traits>

using namespace ScoreSoundAbi;

// extern "C" keeps the plain name, so the binding can look the entry up as "C14", and the
// visibility attribute exports the symbol even when the library is built with hidden symbols.
#define ZEZERER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int g_language = 10;
unsigned g_options = 0;
double g_tempoFactor = 1.0;

// The engine is looked up anew at each use and can be null, so the entry points test it first.
// C105 starts it and C106 shuts it down, so a pointer must not be kept across these calls.
ZezererEngine* engine()
{
    return ZezererEngine::instance();
}

// The cast gives null when there is no application object and also when it is not a QApplication.
// Widgets cannot be created in either case, so the dialog entries ask here first.
bool canShowDialogs()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// QRect::bottom() is top + height - 1, hence the + 1: an anchor with top 100 and height 20 has
// bottom 119 and puts the dialog at y 120. A null or invalid anchor leaves the dialog where Qt
// places it.
void placeBelow(QWidget* dialog, const QRect* anchor)
{
    if (anchor && anchor->isValid())
        dialog->move(anchor->left(), anchor->bottom() + 1);
}

} // namespace

ZEZERER_EXPORT QObject* C01()
{
    return Zezerer::zezererObject::instance();
}

// Returns the voice number that the other voice calls take, or a negative value on failure.
ZEZERER_EXPORT int C14(const SoundDescriptor* sound)
{
    if (!engine() || !sound)
        return -1;
    return engine()->createVoice(*sound);
}

// The low 16 bits carry the voice number, so 0x10003 addresses voice 3. The result is 0 even if no
// engine runs, as there is then nothing to delete.
ZEZERER_EXPORT int C15(int voice)
{
    if (engine())
        engine()->deleteVoice(voice & 0xFFFF);
    return 0;
}

ZEZERER_EXPORT int C17(int voice, const SoundDescriptor* sound)
{
    if (!engine() || !sound)
        return -1;
    return engine()->setVolPan(voice & 0xFFFF, *sound);
}

ZEZERER_EXPORT int C18(int voice, SoundDescriptor* sound)
{
    if (!engine() || !sound)
        return -1;
    return engine()->readVoice(voice & 0xFFFF, *sound);
}

// The ids are those that C83 writes back into velocityOrId of the started notes, not pitches.
ZEZERER_EXPORT int C23(int count, const std::uint16_t* noteIds)
{
    if (engine() && noteIds && count > 0)
        engine()->stopNotes(noteIds, count);
    return 0;
}

// The staff-template editor (a QGraphicsView), owned by the caller; none
// without a widget application.
ZEZERER_EXPORT QWidget* C51(QWidget* parent)
{
    if (!canShowDialogs())
        return nullptr;
    // With a parent, Qt deletes the widget together with it; with a null parent the caller must
    // delete it.
    return new ZezererStaffTable(parent);
}

// Bits 0 to 2 of flags choose the action. Exactly 4 checks for the default soundfont and returns
// 0x400 if it is there, 1 if not. With bits 0 and 1 both set (3 or 7) the soundfont dialog runs.
// Other values do nothing and return 0.
ZEZERER_EXPORT int C67(QWidget* parent, int flags, const QString* /*textB*/, const QString* /*textA*/)
{
    if ((flags & 7) == 4) {
        // Nothing is downloaded: the default soundfont comes with a system
        // package, which the user is told about.
        if (engine())
            engine()->rescan();
        // The rescan just before lets a package installed while the program runs be found without
        // a restart.
        if (engine() && engine()->deviceNames().contains(defaultSoundfontDevice()))
            return 0x400;
        if (canShowDialogs())
            QMessageBox::information(parent, QObject::tr("Soundfont"),
                                     QObject::tr("Der Soundfont %1 ist nicht installiert. Er kommt mit dem "
                                                 "Systempaket \"%2\"; bitte installieren Sie dieses Paket.")
                                         .arg(defaultSoundfontName(), ZezererSoundfonts::defaultPackage()));
        return 1;
    }
    if ((flags & 3) == 3 && canShowDialogs()) {
        ZezererDialogs::SoundfontDialog dialog(parent);
        dialog.exec();
        // The dialog has closed by now, so the engine's device list takes up what changed in the
        // folders while it was open.
        if (engine())
            engine()->rescan();
    }
    return 0;
}

// Without an engine the list stays as the caller passed it, and the result is the size of that
// list.
ZEZERER_EXPORT int C69(int /*kind*/, QStringList* names)
{
    if (!names)
        return -1;
    if (engine())
        *names = engine()->deviceNames();
    return names->size();
}

ZEZERER_EXPORT int C74(int /*kind*/)
{
    if (engine())
        engine()->unloadSoundfonts();
    return 0;
}

ZEZERER_EXPORT int C75(const QString* device)
{
    if (engine() && device)
        engine()->setDefaultDevice(*device);
    return 0;
}

// The record size must match, since a caller built with another record layout would have its array
// read at wrong offsets. velocityOrId goes in as the velocity and comes back as the note's id,
// negative if the note did not start. Without an engine each record is marked -1, so no velocity
// is taken for an id.
ZEZERER_EXPORT int C83(int count, NoteStartRecord* notes, int recordSize, int /*reserved*/)
{
    if (!notes || count <= 0 || recordSize != int(sizeof(NoteStartRecord)))
        return -1;
    if (!engine()) {
        for (int i = 0; i < count; ++i)
            notes[i].velocityOrId = -1;
        return -1;
    }
    engine()->startNotes(notes, count);
    return 0;
}

ZEZERER_EXPORT int C86()
{
    if (engine())
        engine()->allNotesOff();
    return 0;
}

// Replaces the bits named by mask and keeps the others. With options 0x0C, mask 0x06 and value
// 0x02 the kept part is 0x08 and the result 0x0A. Bits of value outside the mask are ignored.
ZEZERER_EXPORT int C92(unsigned mask, unsigned value)
{
    g_options = (g_options & ~mask) | (value & mask);
    return 0;
}

ZEZERER_EXPORT int C97(double /*reserved*/, double tempoFactor)
{
    g_tempoFactor = tempoFactor;
    return 0;
}

ZEZERER_EXPORT int C105()
{
    ZezererEngine::start();
    return 0;
}

// A pointer got from C01 earlier is dead after this call; a later C01 makes a new object.
ZEZERER_EXPORT int C106()
{
    ZezererEngine::shutdown();
    Zezerer::zezererObject::release();
    return 0;
}

// The record changes only when a row is chosen and the dialog accepted; on false it is as before.
// A current device that is no longer in the list gives index -1, so no row matches it.
ZEZERER_EXPORT bool C107(QWidget* window, const QRect* anchor, unsigned /*flags*/, SoundDescriptorExt* sound)
{
    if (!engine() || !sound || !canShowDialogs())
        return false;
    const QStringList devices = engine()->deviceNames();
    const QString current = engine()->deviceOf(text(sound->device));
    ZezererDialogs::ChooserDialog dialog(window, QObject::tr("Gerät wählen"), devices, devices.indexOf(current),
                                         QStringLiteral("selectDevice"));
    placeBelow(&dialog, anchor);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenRow() < 0)
        return false;
    setText(sound->device, devices.at(dialog.chosenRow()));
    return true;
}

// Lists 128 numbered programs and then the percussion entry, which is row 128 here but program 256
// in the record. On false the record is unchanged.
ZEZERER_EXPORT bool C108(QWidget* window, const QRect* anchor, unsigned /*flags*/, SoundDescriptorExt* sound)
{
    if (!engine() || !sound || !canShowDialogs())
        return false;
    QStringList entries;
    for (int p = 0; p < 128; ++p)
        entries.append(QString::number(p + 1) + QStringLiteral(" ") + ZezererDialogs::programName(p));
    entries.append(ZezererDialogs::programName(256));
    const int full = sound->fullProgram;
    // Turns the stored program into a row: 256 gives 128, 40 gives 40, 300 gives 300 % 128 = 44,
    // and a negative program gives -1 for no row.
    const int current = full == 256 ? 128 : (full >= 0 ? full % 128 : -1);
    ZezererDialogs::ChooserDialog dialog(window, QObject::tr("Klang wählen"), entries, current,
                                         QStringLiteral("selectSound"));
    placeBelow(&dialog, anchor);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenRow() < 0)
        return false;
    const int row = dialog.chosenRow();
    // The reverse mapping: row 128 becomes program 256, the other rows are the program itself. The
    // sample name below is set from the new program, so both agree.
    sound->fullProgram = row == 128 ? 256 : row;
    sound->upperProgram = 0xFF;
    setText(sound->sample, ZezererDialogs::programName(sound->fullProgram));
    return true;
}

ZEZERER_EXPORT int C112(int language)
{
    g_language = language;
    return 0;
}

ZEZERER_EXPORT int C119(int voice)
{
    if (!engine())
        return -1;
    return engine()->loadVoiceSounds(voice & 0xFFFF);
}

// Fills only the device and sample texts of out; its other fields stay as the caller left them.
// Without an engine the device text is taken over unresolved.
ZEZERER_EXPORT int C138(const SoundDescriptorExt* sound, SoundDescriptorExt* out, unsigned /*flags*/)
{
    if (!sound || !out)
        return -1;
    const QString device = engine() ? engine()->deviceOf(text(sound->device)) : text(sound->device);
    setText(out->device, device);
    setText(out->sample, ZezererDialogs::programName(sound->fullProgram));
    return 0;
}

// Plays the tune on a temporary voice and returns when it is over: the calling thread sleeps for
// the length of each note. Each exit after the voice was created deletes it again.
ZEZERER_EXPORT int C140(const char* tune, const SoundDescriptor* sound, int /*reserved*/)
{
    if (!engine() || !tune || !sound)
        return -1;
    const int voice = engine()->createVoice(*sound);
    if (voice < 0)
        return -1;
    if (engine()->loadVoiceSounds(voice) < 0) {
        engine()->deleteVoice(voice);
        return -1;
    }
    // t<ms> sets the note length; c d e f g a b are the notes from middle C
    // on, capitals an octave higher.
    static const int steps[7] = { 9, 11, 0, 2, 4, 5, 7 };   // a b c d e f g
    int length = 500;
    // The header has no step because the body moves p itself: one character per turn, and the
    // digits after a "t".
    for (const char* p = tune; *p;) {
        const char c = *p++;
        if (c == 't') {
            int ms = 0;
            // "t250c" reads 250 and leaves p at "c". A "t" without digits or with 0 keeps the
            // length set before.
            while (*p >= '0' && *p <= '9')
                ms = ms * 10 + (*p++ - '0');
            if (ms > 0)
                length = ms;
            continue;
        }
        // Setting bit 0x20 turns a capital into its small letter, "C" (0x43) into "c" (0x63).
        // Characters outside a to g, such as spaces, are skipped without a pause.
        const char lower = char(c | 0x20);
        if (lower < 'a' || lower > 'g')
            continue;
        NoteStartRecord r{};
        r.voice = std::uint16_t(voice);
        // "c" gives 60, "a" gives 60 + 9 = 69, and "C" gives 60 + 0 + 12 = 72.
        r.pitch = std::uint8_t(60 + steps[lower - 'a'] + (c >= 'A' && c <= 'G' ? 12 : 0));
        r.status = 0x90;
        r.velocityOrId = 100;
        r.fixed = -1;
        engine()->startNotes(&r, 1);
        QThread::msleep(unsigned(length));
        // startNotes has replaced the velocity by the note's id. A negative value means the note
        // did not start, so there is nothing to stop; its time has passed all the same, which
        // keeps the rhythm.
        const std::uint16_t id = std::uint16_t(r.velocityOrId);
        if (r.velocityOrId >= 0)
            engine()->stopNotes(&id, 1);
    }
    // The last note's end reaches the sound before the voice goes.
    QThread::msleep(unsigned(ZezererEngine::captureDelay * 1000) + 20);
    engine()->deleteVoice(voice);
    return 0;
}

ZEZERER_EXPORT int C162(int id, const QIcon* icon)
{
    if (icon)
        ZezererDialogs::setIcon(id, *icon);
    return 0;
}

// Every export has the signature the binding calls it with.
static_assert(std::is_same<decltype(&C01), Entry::C01>::value, "C01");
// C names carry no parameter types, so neither linker nor loader would notice a differing
// signature. These checks turn such a difference into a build error.
static_assert(std::is_same<decltype(&C14), Entry::C14>::value, "C14");
static_assert(std::is_same<decltype(&C15), Entry::C15>::value, "C15");
static_assert(std::is_same<decltype(&C17), Entry::C17>::value, "C17");
static_assert(std::is_same<decltype(&C18), Entry::C18>::value, "C18");
static_assert(std::is_same<decltype(&C23), Entry::C23>::value, "C23");
static_assert(std::is_same<decltype(&C67), Entry::C67>::value, "C67");
static_assert(std::is_same<decltype(&C69), Entry::C69>::value, "C69");
static_assert(std::is_same<decltype(&C74), Entry::C74>::value, "C74");
static_assert(std::is_same<decltype(&C75), Entry::C75>::value, "C75");
static_assert(std::is_same<decltype(&C83), Entry::C83>::value, "C83");
static_assert(std::is_same<decltype(&C86), Entry::C86>::value, "C86");
static_assert(std::is_same<decltype(&C92), Entry::C92>::value, "C92");
static_assert(std::is_same<decltype(&C97), Entry::C97>::value, "C97");
static_assert(std::is_same<decltype(&C105), Entry::C105>::value, "C105");
static_assert(std::is_same<decltype(&C106), Entry::C106>::value, "C106");
static_assert(std::is_same<decltype(&C107), Entry::C107>::value, "C107");
static_assert(std::is_same<decltype(&C108), Entry::C108>::value, "C108");
static_assert(std::is_same<decltype(&C112), Entry::C112>::value, "C112");
static_assert(std::is_same<decltype(&C119), Entry::C119>::value, "C119");
static_assert(std::is_same<decltype(&C138), Entry::C138>::value, "C138");
static_assert(std::is_same<decltype(&C140), Entry::C140>::value, "C140");
static_assert(std::is_same<decltype(&C162), Entry::C162>::value, "C162");
