// The rectangles of a chord that mouse editing and the in-place lyric editor
// use: the rectangle of each note head (relative to the chord's x and to the
// stave's reference line) and the caret rectangle inside a lyric syllable.
#include "model/NChord.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "fontcache/FontMetrCache.h"
#include "model/LyricSyllable.h"
#include "model/ModelLayoutAccess.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"

QRect NChord::HeadRect(int head) const
{
    if (head < 0 || head >= nHeads)
        return QRect();
    const NoteHead& h = heads[head];
    const int ld = ModelLayout::lineDist(this);
    int inputPitch = clef.InputPitch();
    int dy = 0;
    // A head placed on another stave is measured in that stave's clef and lifted by its distance.
    const int dir = h.NotationStaff() != 0 ? h.NotationStaff() : NotationStaff();
    if (dir != 0) {
        int line = 0;
        int y = 0;
        if (GetNotationStave(line, y, dir)) {
            inputPitch += line;
            dy = y;
        }
    }
    const int s = h.Pitch() + key.DiatonicPitch() - inputPitch;
    const int y = -s * ld / 2 + dy;
    const int w = HeadWidth();
    QRect r(0, y - ld / 2, w, ld);
    if (h.IsDisplaced())
        r.translate(stemUp ? w : -w, 0);
    return r;
}

int NChord::HeadAt(const QPoint& point) const
{
    for (int i = 0; i < nHeads; ++i) {
        if (HeadRect(i).contains(point))
            return i;
    }
    return -1;
}

QRect NChord::LyricRect(int verse, int chars) const
{
    LyricSyllable syllable;
    GetVerse(verse, syllable);
    const VozOvudo* v = voice;
    if (!v || v->fonts.isEmpty())
        return QRect();
    const QFont font = v->fonts.at(qMax(0, v->LyricsFontIndex(verse))).ToQFont();

    LibraryContext* impl = LibraryContext::instance();
    FontMetrCache& cache = FontMetrCache::instance();
    const FontMetrCache::Metrics& m = cache.metrics(font);
    const auto extent = [&](const QString& text) {
        return impl ? impl->GetTextExtent(text, font).width() : cache.boundingRect(text, font).toRect().width();
    };
    const QString& text = syllable.text;
    const int width = extent(text);
    const int before = chars > 0 ? extent(text.left(qMin(chars, int(text.size())))) : 0;

    const int chordX = XPos();
    const int x0 = syllable.leftAligned ? chordX : chordX + HeadWidth() / 2 - width / 2;
    const System* system = v->stave ? v->stave->system : nullptr;
    const int x = x0 + before + (system ? system->x : 0);
    const int y = v->VerseY(verse) + (system ? system->y : 0) + (v->stave ? v->stave->y : 0) - m.ascentPx();
    return QRect(x, y, roundToInt(m.height / 20.0), m.heightPx());
}
