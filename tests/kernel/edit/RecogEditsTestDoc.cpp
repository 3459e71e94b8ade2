/*
 * Builds documents from the text form and turns their state back into short strings for the tests
 * to compare. doc also computes the derived data, so an edit starts from a consistent state; the
 * other functions only read what they are given or build a selection.
 */
#include "RecogEditsTestDoc.h"

#include "../export/TranscriptionText.h"

#include <algorithm>

namespace editstest {

std::unique_ptr<RecogDoc> doc(const QString& text)
{
    std::unique_ptr<RecogDoc> d = transcriptiontext::doc(text);
    d->result().calcScorePositions(-1, d->beatTable());
    d->recalcVoiceChords();
    return d;
}

QString fraction(CFraction f)
{
    // Whole values are written without a denominator: 2/1 becomes "2", 5/4 stays "5/4".
    return f.den() == 1 ? QString::number(f.num()) : QStringLiteral("%1/%2").arg(f.num()).arg(f.den());
}

std::string tones(const RecogDoc& doc, int voice, bool withAlter)
{
    QStringList parts;
    // value gives an empty list for a voice that does not exist, so the result is then an empty
    // string.
    for (const RecogTone& t : doc.result().tones.value(voice)) {
        QString s = QStringLiteral("%1@%2-%3").arg(t.pitch).arg(fraction(t.rhythmBegin), fraction(t.rhythmEnd));
        if (t.velocity != 100)
            s += QStringLiteral(":%1").arg(t.velocity);
        // Only a negative alter gives "-"; 0 is shown as "+" just like 1.
        if (withAlter)
            s += t.alter < 0 ? QLatin1Char('-') : QLatin1Char('+');
        parts.append(s);
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

std::string harmonies(const RecogDoc& doc)
{
    QStringList parts;
    QVector<RecogHarmony> list = doc.harmonies().harmonies;
    // Sorts a copy, so the document keeps its own order. Being stable, the sort leaves harmonies
    // with the same begin in document order.
    std::stable_sort(list.begin(), list.end(),
                     [](const RecogHarmony& a, const RecogHarmony& b) { return a.begin < b.begin; });
    for (const RecogHarmony& h : list)
        parts.append(QStringLiteral("%1/%2@%3-%4")
                         .arg(h.chord.root)
                         .arg(h.chord.type)
                         .arg(fraction(h.begin), fraction(h.end)));
    return parts.join(QLatin1Char(' ')).toStdString();
}

std::string selection(const RecogSel& sel)
{
    QString s;
    if (sel.isTones()) {
        s = QStringLiteral("tones");
        for (const RecogSelTone& t : sel.selTones)
            s += QStringLiteral(" %1:%2").arg(t.voice).arg(t.index);
    } else if (sel.isHarmonies()) {
        s = QStringLiteral("harmonies");
        for (int h : sel.harmonies)
            s += QStringLiteral(" %1").arg(h);
    } else if (sel.isBeats()) {
        s = QStringLiteral("beats");
        for (int b : sel.beats)
            s += QStringLiteral(" %1").arg(b);
    } else {
        s = QStringLiteral("none");
    }
    // Cursor and anchor are added in each case, so an empty selection at 1/4 reads "none @1/4 a0".
    return (s + QStringLiteral(" @%1 a%2").arg(fraction(sel.position)).arg(sel.anchorVoice)).toStdString();
}

RecogSel selTones(const QVector<RecogSelTone>& tones, int anchor, CFraction cursor)
{
    RecogSel sel;
    sel.setTones(tones);
    // Set after setTones, so that the values given by the caller are the ones that stand.
    sel.anchorVoice = anchor;
    sel.position = cursor;
    return sel;
}

} // namespace editstest
