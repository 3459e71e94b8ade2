/*
 * Describes the instruments of two pools in one constant table and converts selections of them
 * between bit masks, index lists and text. Bit i of a mask stands for row i of the pool, so the
 * row order ties the table, the masks and the fixed indices in the functions together. Text for
 * storing is built from the untranslated keys and read back through them, while text for display
 * uses the translated names. An unknown pool yields zero instruments, which makes the loops over a
 * pool do nothing.
 */
#include "recog/RecogInstrPool.h"

#include "serializer/CSerializer.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The key is written to stored data as it is. The two other texts are only marked for translation
// and get translated at each lookup, so a language change takes effect without rebuilding the
// table.
struct RecogInstrPool_Entry {
    const char* key;
    const char* shortName;
    const char* description;
    int r, g, b;
};

constexpr int RecogInstrPool_poolCount = 2;
constexpr int RecogInstrPool_perPool = 3;

// Reordering rows changes the meaning of mask bits and of the indices fixed in vocalsInstrIndex,
// instrHasStruckOnset and instrDisplayOrder. Changing a key makes stored selections with the old
// key lose that instrument on loading.
const RecogInstrPool_Entry RecogInstrPool_table[RecogInstrPool_poolCount][RecogInstrPool_perPool] = {
    {
        {"PIANO", QT_TRANSLATE_NOOP("RecogInstrPool", "Klavier u.ä."),
         QT_TRANSLATE_NOOP("RecogInstrPool",
                           "Instrumente, die durch Schlagen/Zupfen ausgelöst werden: Klavier, Cembalo, "
                           "Gitarre, Harfe, ..."),
         0, 128, 255},
        {"STRING", QT_TRANSLATE_NOOP("RecogInstrPool", "Streicher"),
         QT_TRANSLATE_NOOP("RecogInstrPool", "Streichinstrumente"), 255, 0, 0},
        {"WIND", QT_TRANSLATE_NOOP("RecogInstrPool", "Bläser"),
         QT_TRANSLATE_NOOP("RecogInstrPool", "Blasinstrumente (auch Orgel)"), 0, 200, 0},
    },
    {
        {"P1_ACCOMP", QT_TRANSLATE_NOOP("RecogInstrPool", "Begleitung"),
         QT_TRANSLATE_NOOP("RecogInstrPool", "Begleitung"), 0, 128, 255},
        {"P1_MELODY2", QT_TRANSLATE_NOOP("RecogInstrPool", "Instr. Melodie"),
         QT_TRANSLATE_NOOP("RecogInstrPool", "Instrumentale Melodie"), 255, 0, 255},
        {"P1_VOCALS", QT_TRANSLATE_NOOP("RecogInstrPool", "Gesang"),
         QT_TRANSLATE_NOOP("RecogInstrPool", "Gesang"), 0, 200, 0},
    },
};

// Returns nullptr for a pool or index out of range; the getters below turn that into an empty text
// or black.
const RecogInstrPool_Entry* RecogInstrPool_entry(int pool, int index)
{
    if (pool < 0 || pool >= RecogInstrPool_poolCount || index < 0 || index >= RecogInstrPool_perPool)
        return nullptr;
    return &RecogInstrPool_table[pool][index];
}

bool RecogInstrPool_known(int pool)
{
    return pool >= 0 && pool < RecogInstrPool_poolCount;
}

} // namespace

// Limits the bits that the mask functions look at, so it must not be smaller than the size of a
// pool.
int maxInstrCount()
{
    return 3;
}

int instrCount(int pool)
{
    return RecogInstrPool_known(pool) ? RecogInstrPool_perPool : 0;
}

int allInstrMask(int pool)
{
    // Built once on first use (thread-safe static initialisation).
    static const std::vector<int> masks = [] {
        std::vector<int> m(RecogInstrPool_poolCount);
        // Sets one bit per instrument: (1 << 3) - 1 = 7.
        for (int p = 0; p < RecogInstrPool_poolCount; ++p)
            m[p] = (1 << RecogInstrPool_perPool) - 1;
        return m;
    }();
    return RecogInstrPool_known(pool) ? masks[pool] : 0;
}

// The reference stays valid until the program ends, also for an unknown pool, which gets a shared
// empty list.
const std::vector<int>& instrIndicesOfGroup(int pool)
{
    static const std::vector<std::vector<int>> indices = [] {
        std::vector<std::vector<int>> v(RecogInstrPool_poolCount);
        for (int p = 0; p < RecogInstrPool_poolCount; ++p)
            instrMaskToIndices((1 << RecogInstrPool_perPool) - 1, v[p]);
        return v;
    }();
    static const std::vector<int> none;
    return RecogInstrPool_known(pool) ? indices[pool] : none;
}

std::vector<int> instrDisplayOrder(int pool)
{
    if (!RecogInstrPool_known(pool))
        return {};
    // Highest index first, which puts the vocals on top in pool 1. The list needs one entry per
    // instrument, as InstrRecog_instrSetToString indexes it up to instrCount.
    return {2, 1, 0};
}

int vocalsInstrIndex(int pool)
{
    // -1 says that the pool has no vocals row.
    return pool == 1 ? 2 : -1;
}

bool instrHasStruckOnset(int pool, int index)
{
    // In pool 0 only the struck or plucked instruments of row 0 qualify, in pool 1 all three rows.
    if (pool == 0)
        return index == 0;
    if (pool == 1)
        return index >= 0 && index <= 2;
    return false;
}

QString instrKey(int pool, int index)
{
    const RecogInstrPool_Entry* e = RecogInstrPool_entry(pool, index);
    return e ? QString::fromLatin1(e->key) : QString();
}

QString instrShortName(int pool, int index)
{
    const RecogInstrPool_Entry* e = RecogInstrPool_entry(pool, index);
    return e ? QCoreApplication::translate("RecogInstrPool", e->shortName) : QString();
}

QString instrDescription(int pool, int index)
{
    const RecogInstrPool_Entry* e = RecogInstrPool_entry(pool, index);
    return e ? QCoreApplication::translate("RecogInstrPool", e->description) : QString();
}

QColor instrColor(int pool, int index)
{
    const RecogInstrPool_Entry* e = RecogInstrPool_entry(pool, index);
    return e ? QColor(e->r, e->g, e->b, 255) : QColor(0, 0, 0);
}

// Bits above the third are ignored: mask 13 has bits 0, 2 and 3 set and counts as 2.
int instrMaskCount(int mask)
{
    int n = 0;
    for (int i = 0; i < maxInstrCount(); ++i)
        if (mask & (1 << i))
            ++n;
    return n;
}

void instrMaskToIndices(int mask, std::vector<int>& out)
{
    // Earlier content of out is discarded. The indices come out ascending, mask 5 giving 0 and 2.
    out.clear();
    for (int i = 0; i < maxInstrCount(); ++i)
        if (mask & (1 << i))
            out.push_back(i);
}

int instrIndicesToMask(const std::vector<int>& indices)
{
    int mask = 0;
    // Duplicates do no harm because the bits are combined by OR: 2, 0, 2 gives 5. Negative indices
    // are not allowed, since they would be used as a shift width.
    for (int i : indices)
        mask |= 1 << i;
    return mask;
}

QString instrMaskToString(int pool, int mask)
{
    // Only the exact full mask becomes ALL. In pool 0, mask 3 gives PIANO|STRING and mask 0 an
    // empty text.
    if (mask == allInstrMask(pool))
        return QStringLiteral("ALL");
    QString text;
    for (int i = 0; i < instrCount(pool); ++i) {
        if (!(mask & (1 << i)))
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('|');
        text += instrKey(pool, i);
    }
    return text;
}

int instrMaskFromString(int pool, const QString& text)
{
    if (text == QLatin1String("ALL"))
        return allInstrMask(pool);
    int mask = 0;
    const QStringList parts = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    // Parts that match no key of the pool are skipped without an error. An empty text splits into
    // one empty part and so gives mask 0.
    for (const QString& part : parts) {
        for (int i = 0; i < instrCount(pool); ++i) {
            if (part == instrKey(pool, i)) {
                mask |= 1 << i;
                break;
            }
        }
    }
    return mask;
}

// A member of the serializer, defined here so that the serializer (include/)
// does not depend on the recognition's pools.
void CSerializer::serInstrMask(int pool, int& mask)
{
    int version = 1;
    serVersion(version);
    // The selection is stored as key text, not as a number, so it does not depend on the bit
    // positions. Loading replaces the mask and must read in the order of storing, version before
    // text.
    if (isStoring()) {
        serString32O(instrMaskToString(pool, mask));
    } else {
        QString text;
        serString32(text);
        mask = instrMaskFromString(pool, text);
    }
}

QString InstrRecog_instrSetToString(int pool, int mask, bool allNoneWords, bool displayOrder)
{
    // Without allNoneWords an empty mask gives an empty text and a full one the complete list of
    // names.
    if (allNoneWords) {
        if (mask == 0)
            return QCoreApplication::translate("InstrRecog_instrSetToString", "Keine");
        if (mask == allInstrMask(pool))
            return QCoreApplication::translate("InstrRecog_instrSetToString", "Alle");
    }
    const std::vector<int> order = instrDisplayOrder(pool);
    QString text;
    for (int i = 0; i < instrCount(pool); ++i) {
        // Only the sequence changes, not the selection: pool 1 with mask 5 lists Gesang before
        // Begleitung in display order, and the reverse otherwise.
        const int instr = displayOrder ? order[size_t(i)] : i;
        if (!(mask & (1 << instr)))
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += instrShortName(pool, instr);
    }
    return text;
}
