#pragma once

// The records and entry points shared by the program's score-sound binding
// (scoresound/frontend/) and the score-sound library "zezerer"
// (scoresound/engine/). All records are byte-packed and little-endian.
//
// Text members are QString objects, one pointer wide, shared between the two
// sides. They may sit at unaligned positions, so they are kept as raw bytes
// and handled only through the text helpers below, which keep the
// reference counts right.

#include <QString>

#include <cstdint>
#include <cstring>
#include <new>

class QIcon;
class QObject;
class QRect;
class QStringList;
class QWidget;

namespace ScoreSoundAbi {

// One text slot: the bytes of a QString.
struct TextSlot
{
    unsigned char bytes[sizeof(QString)];
};
static_assert(sizeof(QString) == sizeof(void*), "a text is one pointer wide");

// Puts a new empty text into a slot that holds none yet.
inline void initText(TextSlot& slot)
{
    alignas(QString) unsigned char buf[sizeof(QString)];
    new (buf) QString();
    std::memcpy(slot.bytes, buf, sizeof buf);
}
// Releases the text of a slot; the slot holds none afterwards.
inline void releaseText(TextSlot& slot)
{
    alignas(QString) unsigned char buf[sizeof(QString)];
    std::memcpy(buf, slot.bytes, sizeof buf);
    reinterpret_cast<QString*>(buf)->~QString();
}
// A copy of the text of a slot.
inline QString text(const TextSlot& slot)
{
    alignas(QString) unsigned char buf[sizeof(QString)];
    std::memcpy(buf, slot.bytes, sizeof buf);
    return *reinterpret_cast<const QString*>(buf);
}
// Replaces the text of a slot.
inline void setText(TextSlot& slot, const QString& value)
{
    releaseText(slot);
    alignas(QString) unsigned char buf[sizeof(QString)];
    new (buf) QString(value);
    std::memcpy(slot.bytes, buf, sizeof buf);
}

#pragma pack(push, 1)

// Descriptor extension, 40 bytes.
struct SoundDescriptorExt
{
    std::int32_t size;          // 40
    std::int32_t fullProgram;   // 256 for percussion, else the program; -1 when blank
    std::uint8_t fixed8;        // 0x00
    std::uint8_t fixed9;        // 0xFF
    std::uint8_t fixed10;       // 0xFF
    std::uint8_t upperProgram;  // program - 128 for programs from 128 on, else 0xFF
    std::int32_t fixed12;       // 0
    TextSlot device;
    TextSlot sample;
    TextSlot genericSound;
};

// Sound descriptor, 15 bytes.
struct SoundDescriptor
{
    std::uint8_t kind;      // 0xFF
    std::uint8_t program;   // 0x81 for percussion, else program & 0x7F
    std::uint8_t volume;    // 0..127
    std::uint8_t fixed3;    // 0xF7
    std::uint8_t fixed4;    // 0
    std::int8_t panorama;   // -64..63
    std::uint8_t channel;   // 0, or bit 3 and bits 4..7 = preferred channel - 1
    SoundDescriptorExt* ext;
};

// A descriptor with its extension right behind it, 55 bytes.
struct SoundDescriptorBlock
{
    SoundDescriptor desc;
    SoundDescriptorExt ext;
};

// Note-start record, 12 bytes.
struct NoteStartRecord
{
    std::uint16_t voice;
    std::uint8_t pitch;
    std::uint8_t status;        // 0x90
    std::int16_t fine;          // thousandths of a semitone
    std::int16_t velocityOrId;  // in: velocity; out: the note id
    std::int32_t fixed;         // -1
};

#pragma pack(pop)

static_assert(sizeof(SoundDescriptorExt) == 40, "extension size");
static_assert(sizeof(SoundDescriptor) == 15, "descriptor size");
static_assert(sizeof(SoundDescriptorBlock) == 55, "descriptor block size");
static_assert(sizeof(NoteStartRecord) == 12, "note record size");

// Fills an extension that holds no texts yet as a blank one.
inline void initBlankExt(SoundDescriptorExt& ext)
{
    ext.size = 40;
    ext.fullProgram = -1;
    ext.fixed8 = 0x00;
    ext.fixed9 = 0xFF;
    ext.fixed10 = 0xFF;
    ext.upperProgram = 0xFF;
    ext.fixed12 = 0;
    initText(ext.device);
    initText(ext.sample);
    initText(ext.genericSound);
}
inline void releaseExt(SoundDescriptorExt& ext)
{
    releaseText(ext.device);
    releaseText(ext.sample);
    releaseText(ext.genericSound);
}
// Fills a block that holds no texts yet as a blank descriptor pointing at its
// own extension.
inline void initBlankBlock(SoundDescriptorBlock& block)
{
    block.desc.kind = 0;
    block.desc.program = 0;
    block.desc.volume = 100;
    block.desc.fixed3 = 0xF7;
    block.desc.fixed4 = 0;
    block.desc.panorama = 0;
    block.desc.channel = 0;
    block.desc.ext = &block.ext;
    initBlankExt(block.ext);
}

// A blank descriptor block that owns its texts; it does not move, so its
// extension pointer stays valid.
class BlankDescriptor
{
public:
    BlankDescriptor() { initBlankBlock(block); }
    ~BlankDescriptor() { releaseExt(block.ext); }
    BlankDescriptor(const BlankDescriptor&) = delete;
    BlankDescriptor& operator=(const BlankDescriptor&) = delete;
    SoundDescriptorBlock block;
};
// A blank extension on its own that owns its texts.
class BlankExtension
{
public:
    BlankExtension() { initBlankExt(ext); }
    ~BlankExtension() { releaseExt(ext); }
    BlankExtension(const BlankExtension&) = delete;
    BlankExtension& operator=(const BlankExtension&) = delete;
    SoundDescriptorExt ext;
};

// The library's entry points as the binding calls them; slot i holds the
// export "C" followed by i printed with "%02i".
namespace Entry {
typedef QObject* (*C01)();
typedef int (*C14)(const SoundDescriptor* sound);
typedef int (*C15)(int voice);
typedef int (*C17)(int voice, const SoundDescriptor* sound);
typedef int (*C18)(int voice, SoundDescriptor* sound);
typedef int (*C23)(int count, const std::uint16_t* noteIds);
typedef QWidget* (*C51)(QWidget* parent);
typedef int (*C67)(QWidget* parent, int flags, const QString* textB, const QString* textA);
typedef int (*C69)(int kind, QStringList* names);
typedef int (*C74)(int kind);
typedef int (*C75)(const QString* device);
typedef int (*C83)(int count, NoteStartRecord* notes, int recordSize, int reserved);
typedef int (*C86)();
typedef int (*C92)(unsigned mask, unsigned value);
typedef int (*C97)(double reserved, double tempoFactor);
typedef int (*C105)();
typedef int (*C106)();
typedef bool (*C107)(QWidget* window, const QRect* anchor, unsigned flags, SoundDescriptorExt* sound);
typedef bool (*C108)(QWidget* window, const QRect* anchor, unsigned flags, SoundDescriptorExt* sound);
typedef int (*C112)(int language);
typedef int (*C119)(int voice);
typedef int (*C138)(const SoundDescriptorExt* sound, SoundDescriptorExt* out, unsigned flags);
typedef int (*C140)(const char* tune, const SoundDescriptor* sound, int reserved);
typedef int (*C162)(int id, const QIcon* icon);
} // namespace Entry

// The number of entry slots.
constexpr int EntryCount = 187;
// The prefix of soundfont devices and the default soundfont's name.
inline QString soundfontPrefix() { return QStringLiteral("SF2: "); }
inline QString defaultSoundfontName() { return QStringLiteral("FluidR3_GM"); }
inline QString defaultSoundfontDevice() { return soundfontPrefix() + defaultSoundfontName(); }

} // namespace ScoreSoundAbi
