/*
 * Names musical keys, derives their signatures and moves them by semitones, all from a position on
 * the circle of fifths. The two name tables run from six flats to six sharps, so index 6 is the
 * key without accidentals. Transposing folds its result into that same -6 .. 6 range, while
 * signatures and stored keys extend to seven accidentals.
 */
#include "music/CMusicKey.h"

#include "serializer/CSerializer.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QDebug>

namespace {
const char* const musicKeyMajorNames[13] = {
    QT_TRANSLATE_NOOP("CMusicKey", "Ges"), QT_TRANSLATE_NOOP("CMusicKey", "Des"),
    QT_TRANSLATE_NOOP("CMusicKey", "As"),  QT_TRANSLATE_NOOP("CMusicKey", "Es"),
    QT_TRANSLATE_NOOP("CMusicKey", "B"),   QT_TRANSLATE_NOOP("CMusicKey", "F"),
    QT_TRANSLATE_NOOP("CMusicKey", "C"),   QT_TRANSLATE_NOOP("CMusicKey", "G"),
    QT_TRANSLATE_NOOP("CMusicKey", "D"),   QT_TRANSLATE_NOOP("CMusicKey", "A"),
    QT_TRANSLATE_NOOP("CMusicKey", "E"),   QT_TRANSLATE_NOOP("CMusicKey", "H"),
    QT_TRANSLATE_NOOP("CMusicKey", "Fis")};
const char* const musicKeyMinorNames[13] = {
    QT_TRANSLATE_NOOP("CMusicKey", "es"),  QT_TRANSLATE_NOOP("CMusicKey", "b"),
    QT_TRANSLATE_NOOP("CMusicKey", "f"),   QT_TRANSLATE_NOOP("CMusicKey", "c"),
    QT_TRANSLATE_NOOP("CMusicKey", "g"),   QT_TRANSLATE_NOOP("CMusicKey", "d"),
    QT_TRANSLATE_NOOP("CMusicKey", "a"),   QT_TRANSLATE_NOOP("CMusicKey", "e"),
    QT_TRANSLATE_NOOP("CMusicKey", "h"),   QT_TRANSLATE_NOOP("CMusicKey", "fis"),
    QT_TRANSLATE_NOOP("CMusicKey", "cis"), QT_TRANSLATE_NOOP("CMusicKey", "gis"),
    QT_TRANSLATE_NOOP("CMusicKey", "dis")};
} // namespace

QString CMusicKey::getKeyToneName(int fifths, bool minor)
{
    if (fifths < -6 || fifths > 6)
        ERR(QStringLiteral("CMusicKey::getKeyToneName : Invalid key"));
    const char* text = minor ? musicKeyMinorNames[fifths + 6] : musicKeyMajorNames[fifths + 6];
    return tr(text);
}

QString CMusicKey::modeName(bool minor)
{
    return minor ? tr("Moll") : tr("Dur");
}

std::array<int, 7> CMusicKey::alterations(int fifths)
{
    // Steps C D E F G A B = 0 .. 6; sharps are added in the order F C G D A E
    // B, flats in the order B E A D G C F.
    static const int sharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
    static const int flatOrder[7] = {6, 2, 5, 1, 4, 0, 3};
    std::array<int, 7> result{};
    const int k = qBound(-7, fifths, 7);
    // At most one of the two loops runs: for -2 the first is skipped and the second flattens B and
    // E.
    for (int i = 0; i < k; ++i)
        result[size_t(sharpOrder[i])] = 1;
    for (int i = 0; i < -k; ++i)
        result[size_t(flatOrder[i])] = -1;
    return result;
}

void CMusicKey::transpose(int n, int p)
{
    // A semitone up is seven fifths up, which equals five down modulo 12. C major up by 2: 0 - 10
    // + 6 = -4 becomes 8, so d is 2, D major. The 64-bit product keeps a large n from overflowing.
    const int c = modPos(int((qint64(fifths) - 5 * qint64(n) + 6) % 12), 12);
    int d = c - 6;
    // Remainder 0 is the one spot where two spellings meet, so only here do the old key and p
    // matter.
    if (c == 0 && fifths >= 0)
        d = 6;
    if (p > 0 && d == -6)
        d = 6;
    else if (p < 0 && d == 6)
        d = -6;
    fifths = d;
}

void CMusicKey::serialize(CSerializer& ser)
{
    int version = 1;
    ser.serInt32(version);
    int f = fifths;
    bool m = minor;
    ser.serInt32(f);
    ser.serBool(m);
    if (ser.isStoring())
        return;
    // After a failed read f and m cannot be relied on, so the fields stay untouched.
    if (!ser.isStreamOk())
        return;
    if (f < -7 || f > 7) {
        qWarning().noquote() << QStringLiteral("CMusicKey::serialize - stored key with %1 fifths refused "
                                               "(allowed -7 .. 7)").arg(f);
        ser.setReadCorrupt();
        return;
    }
    fifths = f;
    minor = m;
}
