// A stand-in score-sound library that records every call in the call log
// and answers with the results the test set there. Built in variants: a
// full one and one without C14.
#include "ScoreSoundCallLog.h"
#include "records/ScoreSoundRecords.h"

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>

using namespace ScoreSoundAbi;

// C linkage keeps the plain name, so a lookup by "C14" finds the function, and default visibility
// exports it even when the build hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Announce
{
    // Runs while the library is being loaded, so this entry comes before those of the exported
    // calls.
    Announce() { callLogAppend("load library"); }
} announce;

// The format attribute lets the compiler check the arguments against the format string.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logf(const char* format, ...)
{
    char buf[512];
    va_list args;
    va_start(args, format);
    // Longer entries are cut to 511 characters and the terminator.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    callLogAppend(buf);
}

// Copies the descriptor while the caller's memory is still valid. The copied ext pointer must not
// be followed later, so the block behind it is stored under name.ext and its three texts under
// name.texts, as device|sample|genericSound. Without an ext those two entries are not written, and
// values from an earlier call stay until the log is cleared.
void keepDescriptor(const char* name, const SoundDescriptor* d)
{
    callLogSetBytes(name, d, int(sizeof(SoundDescriptor)));
    if (d->ext) {
        callLogSetBytes((std::string(name) + ".ext").c_str(), d->ext, int(sizeof(SoundDescriptorExt)));
        const QByteArray texts = (text(d->ext->device) + QLatin1Char('|') + text(d->ext->sample) +
                                  QLatin1Char('|') + text(d->ext->genericSound)).toUtf8();
        callLogSetBytes((std::string(name) + ".texts").c_str(), texts.constData(), texts.size());
    }
}

} // namespace

class FakeNotifier : public QObject
{
    Q_OBJECT
signals:
    void Help(QString target);
};

namespace {
// Made on the first C01 and deleted by C106, as the library does with its
// own: the program unloads the library after C106, and a notifier left
// behind would outlive the only pointer to it.
FakeNotifier*& notifierSlot()
{
    static FakeNotifier* n = nullptr;
    return n;
}

FakeNotifier* notifier()
{
    FakeNotifier*& n = notifierSlot();
    if (!n)
        n = new FakeNotifier;
    return n;
}
}

// The test reaches the notifier through this export to let it ask for help.
FAKE_EXPORT void fakeEmitHelp(const char* target)
{
    // Creates the notifier if C01 has not done so yet.
    emit notifier()->Help(QString::fromUtf8(target));
}

FAKE_EXPORT QObject* C01()
{
    callLogAppend("C01");
    // With C01.null set to a nonzero number the call reports failure and creates no notifier.
    return callLogInt("C01.null", 0) ? nullptr : notifier();
}

#ifndef FAKE_NO_C14
FAKE_EXPORT int C14(const SoundDescriptor* sound)
{
    keepDescriptor("C14", sound);
    // The handle is 7 unless the test has stored another number under "C14".
    const int h = int(callLogInt("C14", 7));
    logf("C14 -> %d", h);
    return h;
}
#endif

FAKE_EXPORT int C15(int voice)
{
    logf("C15 %d", voice);
    return 0;
}

FAKE_EXPORT int C17(int voice, const SoundDescriptor* sound)
{
    keepDescriptor("C17", sound);
    logf("C17 %d vol=%d pan=%d", voice, sound->volume, sound->panorama);
    return 0;
}

// Fills only volume, panorama and program; the other fields keep what the caller put there. The
// first two can be set by the test and are narrowed to 8 bits, the program is fixed.
FAKE_EXPORT int C18(int voice, SoundDescriptor* sound)
{
    logf("C18 %d", voice);
    sound->volume = std::uint8_t(callLogInt("C18.volume", 90));
    sound->panorama = std::int8_t(callLogInt("C18.pan", -10));
    sound->program = 0x2A;
    return int(callLogInt("C18", 0));
}

// Logs all ids in one entry, for example "C23 3 5" for two of them.
FAKE_EXPORT int C23(int count, const std::uint16_t* ids)
{
    std::string s = "C23";
    for (int i = 0; i < count; ++i)
        s += " " + std::to_string(ids[i]);
    callLogAppend(s.c_str());
    return 0;
}

FAKE_EXPORT QWidget* C51(QWidget* parent)
{
    callLogAppend("C51");
    // A given parent owns the new widget; with a null parent the caller has to delete it.
    return new QWidget(parent);
}

FAKE_EXPORT int C67(QWidget*, int flags, const QString* textB, const QString* textA)
{
    // A null pointer is logged as the word null, so the test can tell it from an empty string.
    logf("C67 %d %s %s", flags, textB ? qPrintable(*textB) : "null", textA ? qPrintable(*textA) : "null");
    return int(callLogInt("C67", 0));
}

FAKE_EXPORT int C69(int kind, QStringList* names)
{
    logf("C69 %d", kind);
    *names << QStringLiteral("SF2: FluidR3_GM") << QStringLiteral("SF2: Other");
    // Matches the two names appended above, whatever the kind.
    return 2;
}

FAKE_EXPORT int C74(int kind)
{
    logf("C74 %d", kind);
    return 0;
}

FAKE_EXPORT int C75(const QString* device)
{
    logf("C75 %s", qPrintable(*device));
    return 0;
}

FAKE_EXPORT int C83(int count, NoteStartRecord* notes, int size, int reserved)
{
    // The steady-clock time of the first call since the log was cleared.
    if (callLogInt("C83.first.ns", -1) < 0)
        callLogSetInt("C83.first.ns", std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch()).count());
    // Stored before the loop below writes its answers, so the test sees the records as the caller
    // sent them.
    callLogSetBytes("C83", notes, count * int(sizeof(NoteStartRecord)));
    std::string s = "C83 " + std::to_string(count) + " " + std::to_string(size) + " " + std::to_string(reserved);
    for (int i = 0; i < count; ++i) {
        s += " [" + std::to_string(notes[i].voice) + "," + std::to_string(notes[i].pitch) + "," +
             std::to_string(notes[i].fine) + "," + std::to_string(notes[i].velocityOrId) + "]";
        // Answers in place, after the sent value was logged: the first note gets 100, the second
        // 101. The test can thus check that each id reaches the right note.
        notes[i].velocityOrId = std::int16_t(100 + i);
    }
    callLogAppend(s.c_str());
    return 0;
}

FAKE_EXPORT int C86()
{
    callLogAppend("C86");
    return 0;
}

FAKE_EXPORT int C92(unsigned mask, unsigned value)
{
    // Zero is printed without a prefix, so mask 3 and value 0 give "C92 0x3 0".
    logf("C92 %#x %#x", mask, value);
    return 0;
}

FAKE_EXPORT int C97(double a, double b)
{
    logf("C97 %g %g", a, b);
    return 0;
}

FAKE_EXPORT int C105()
{
    callLogAppend("C105");
    return 0;
}

FAKE_EXPORT int C106()
{
    callLogAppend("C106");
    delete notifierSlot();
    // Cleared so that a later C01 makes a new notifier instead of returning the deleted one.
    notifierSlot() = nullptr;
    return 0;
}

// Shared by C107 and C108, which differ only in the name used for the log and the answers. The
// incoming ext is stored before it is changed. By default the answer is 0, which acts like a
// cancelled choice and leaves ext as it was; a nonzero answer sets the program, 256 unless the
// test chose another, and the device.
static bool choose(const char* name, const QRect* rect, unsigned flags, SoundDescriptorExt* ext)
{
    logf("%s %#x %d,%d,%d,%d", name, flags, rect->left(), rect->top(), rect->width(), rect->height());
    callLogSetBytes(name, ext, int(sizeof(SoundDescriptorExt)));
    if (!callLogInt(name, 0))
        return false;
    ext->fullProgram = int(callLogInt((std::string(name) + ".program").c_str(), 256));
    setText(ext->device, QStringLiteral("SF2: Chosen"));
    return true;
}

FAKE_EXPORT bool C107(QWidget*, const QRect* rect, unsigned flags, SoundDescriptorExt* ext)
{
    return choose("C107", rect, flags, ext);
}

FAKE_EXPORT bool C108(QWidget*, const QRect* rect, unsigned flags, SoundDescriptorExt* ext)
{
    return choose("C108", rect, flags, ext);
}

FAKE_EXPORT int C112(int language)
{
    logf("C112 %d", language);
    return 0;
}

FAKE_EXPORT int C119(int voice)
{
    logf("C119 %d", voice);
    return int(callLogInt("C119", 0));
}

// Reports the same device and sample for any input, which is not looked at.
FAKE_EXPORT int C138(const SoundDescriptorExt*, SoundDescriptorExt* out, unsigned flags)
{
    logf("C138 %#x", flags);
    setText(out->device, QStringLiteral("SF2: Reported"));
    setText(out->sample, QStringLiteral("Flute"));
    return 0;
}

FAKE_EXPORT int C140(const char* tune, const SoundDescriptor* sound, int reserved)
{
    keepDescriptor("C140", sound);
    logf("C140 %s %d", tune, reserved);
    return 0;
}

FAKE_EXPORT int C162(int id, const QIcon* icon)
{
    // Logs 1 only for an icon that has content; a null pointer and a null icon both give 0.
    logf("C162 %d %d", id, icon && !icon->isNull() ? 1 : 0);
    return 0;
}

#include "FakeScoreSoundLibrary.moc"
