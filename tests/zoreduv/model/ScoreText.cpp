/*
 * Turns short text into score objects and back again. There are two notations: a token form, read
 * one object at a time by parseObject and gathered by fillVoice, and a compact form, which system
 * and score split into staves and voices and hand to fillCompact. The compact reader passes tokens
 * it cannot start reading as a pitch on to the token form. It also carries the last duration and
 * the current key from token to token, so the order of tokens within a voice matters. The writing
 * functions walk finished objects and spell pitches against the key stored on each chord.
 */
#include "ScoreText.h"

#include "base/Tuplet.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Result of reading a token-form duration. The other fields count only when ok is true; step runs
// from -1 for a breve through 0 for a whole note to 2 for a quarter.
struct ScoreTextDuration
{
    int step = 2;
    int dots = 0;
    bool triplet = false;
    bool ok = false;
};

// Peels marks off the end in the reverse of their written order, the triplet "3" first and then
// the dots. "q.3" loses "3", then ".", and leaves "q".
ScoreTextDuration scoreTextParseDuration(QString text)
{
    ScoreTextDuration d;
    static const QStringList names = {"b", "w", "h", "q", "e", "s", "t", "64", "128", "256"};
    if (text.endsWith(QLatin1Char('3')) && text.size() > 1 && text != QLatin1String("3")) {
        d.triplet = true;
        text.chop(1);
    }
    while (text.endsWith(QLatin1Char('.'))) {
        ++d.dots;
        text.chop(1);
    }
    const int i = names.indexOf(text);
    if (i < 0)
        return d;
    // The list starts with the breve, so the position is one more than the step: "q" is at 3 and
    // gives step 2, "256" is at 9 and gives 8.
    d.step = i - 1;
    d.ok = true;
    return d;
}

void scoreTextApplyDuration(DurationalObj* obj, const ScoreTextDuration& d)
{
    obj->SetNDots(d.dots);
    if (d.triplet)
        obj->SetTuplet(Tuplet(3));
}

bool scoreTextParseHead(QString text, int& pitch, int& alter)
{
    alter = 0;
    // The double flat has to be tested before the single one; otherwise "4bb" would be cut to
    // "4b", which is not a number, and the head would be rejected.
    if (text.endsWith(QLatin1String("bb"))) {
        alter = -2;
        text.chop(2);
    } else if (text.endsWith(QLatin1Char('b'))) {
        alter = -1;
        text.chop(1);
    } else if (text.endsWith(QLatin1Char('#'))) {
        alter = 1;
        text.chop(1);
    } else if (text.endsWith(QLatin1Char('x'))) {
        alter = 2;
        text.chop(1);
    }
    bool ok = false;
    pitch = text.toInt(&ok);
    return ok;
}

} // namespace

namespace scoretext {

// Splits at the first colon and chooses by the part before it. The object is new and belongs to
// the caller.
NoteObj* parseObject(const QString& token)
{
    const int colon = token.indexOf(QLatin1Char(':'));
    const QString head = colon < 0 ? token : token.left(colon);
    const QString arg = colon < 0 ? QString() : token.mid(colon + 1);

    if (head == QLatin1String("clef")) {
        Clef c;
        c.fromQString(arg);
        return new ClefObj(c);
    }
    if (head == QLatin1String("key"))
        return new KeyObj(Key(static_cast<unsigned char>(arg.toInt())));
    if (head == QLatin1String("meter")) {
        if (arg == QLatin1String("open"))
            return new MeterObj(Meter(0, Meter::INFINITE_LOG2));
        const QStringList parts = arg.split(QLatin1Char('/'));
        int log2 = 0;
        // Counts halvings to get the base-2 logarithm: 8 goes to 4, 2, 1 and gives 3. The value()
        // calls yield an empty string for a missing part, so "meter:3" reads a denominator of 0
        // and ends with logarithm 0.
        for (int den = parts.value(1).toInt(); den > 1; den /= 2)
            ++log2;
        return new MeterObj(Meter(static_cast<unsigned char>(parts.value(0).toInt()), static_cast<unsigned char>(log2)));
    }
    if (head == QLatin1String("bar")) {
        // The position in this list is the barline type itself. The literal types in
        // scoreTextCompactObject and the names table in scoreTextCompactObjectText use the same
        // numbering, so the three must change together.
        static const QStringList types = {"single", "double", "end", "repEnd", "repBegin", "repEndBegin", "dashed"};
        const int type = arg.isEmpty() ? 0 : types.indexOf(arg);
        return type < 0 ? nullptr : new ExplicitBarline(type, ExplicitBarline::RangeStave);
    }
    if (head == QLatin1String("r"))
        return rest(token);
    // Anything else is tried as a chord, whose part before the colon is a duration rather than a
    // keyword.
    return chord(token);
}

Rest* rest(const QString& token)
{
    // Without a colon indexOf gives -1, so the whole token is kept; a bare "r" is then looked up
    // as a duration, is not found and gives null.
    const QString arg = token.mid(token.indexOf(QLatin1Char(':')) + 1);
    // Handled before the duration lookup, which knows no such name. "3bars" becomes a whole rest
    // (step 0) with a bar count of 3.
    if (arg.endsWith(QLatin1String("bars"))) {
        auto* r = new Rest(0, 0);
        r->SetNBars(arg.chopped(4).toInt());
        return r;
    }
    const ScoreTextDuration d = scoreTextParseDuration(arg);
    if (!d.ok)
        return nullptr;
    auto* r = new Rest(d.step, 0);
    scoreTextApplyDuration(r, d);
    return r;
}

NChord* chord(const QString& token)
{
    const int colon = token.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return nullptr;
    const ScoreTextDuration d = scoreTextParseDuration(token.left(colon));
    if (!d.ok)
        return nullptr;
    // Empty parts are dropped, so "q:" has no heads, the loop does not run and the result is null.
    const QStringList heads = token.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    NChord* c = nullptr;
    for (const QString& h : heads) {
        int pitch = 0;
        int alter = 0;
        if (!scoreTextParseHead(h, pitch, alter)) {
            // One unreadable head rejects the token, so the chord built from the heads before it
            // must be freed.
            delete c;
            return nullptr;
        }
        // The constructor needs a first pitch, so the chord is created by the first head and the
        // others are added to it.
        if (!c) {
            c = new NChord(d.step, 0, pitch, alter, 0);
        } else {
            const int i = c->ToggleHead(pitch);
            if (i >= 0)
                c->heads[i].SetAlter(alter);
        }
    }
    if (c)
        scoreTextApplyDuration(c, d);
    return c;
}

// Keeps a running clef, key, meter and time and stamps them on the objects as they are added.
// Objects go straight into the list, so voice and index have to be set by hand here.
void fillVoice(VozOvudo* voice, const QString& text)
{
    Clef clef;
    Key key;
    Meter meter;
    TTime time;
    for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        NoteObj* obj = parseObject(token);
        // Unknown tokens are skipped silently and take up neither an index nor time.
        if (!obj)
            continue;
        obj->voice = voice;
        obj->index = quint16(voice->objects.size());
        obj->clef = clef;
        obj->key = key;
        obj->meter = meter;
        obj->time = time;
        voice->objects.append(obj);
        // The running values change after the object has been stamped, so a clef, key or meter
        // object carries the value in effect before it, and the next object is the first to see
        // the new one.
        if (obj->Type() == NoteObj::TypeClef)
            clef = static_cast<ClefObj*>(obj)->clefValue;
        else if (obj->Type() == NoteObj::TypeKey)
            key = static_cast<KeyObj*>(obj)->keyValue;
        else if (obj->Type() == NoteObj::TypeMeter)
            meter = static_cast<MeterObj*>(obj)->meterValue;
        time += obj->Duration();
    }
}

QVector<int> pitchesOf(const NChord& chord)
{
    QVector<int> p;
    for (int i = 0; i < chord.NHeads(); ++i)
        p << chord.heads[i].Pitch();
    return p;
}

} // namespace scoretext

#include "model/ImplicitBarline.h"
#include "model/Stave.h"
#include "model/System.h"

namespace {

// What one compact token leaves behind for the next. Dots and triplet marks are not kept, so "c4.
// d" makes d a plain quarter.
struct ScoreTextCompactState
{
    int step = 2;
    Key key;
};

// The alteration that the key gives a letter (0 c ... 6 b).
int scoreTextKeyAlter(const Key& key, int letter)
{
    // Letters in the order in which sharps are added: f, c, g, d, a, e, b. Read backwards it is
    // the order of flats.
    static const int sharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
    const int code = int(key.Code());
    // Code 7 has no signs. Code 8 gives 1, so f is raised; code 5 gives -2, so b and e are
    // lowered.
    const int n = code - 7;
    for (int i = 0; i < qAbs(n) && i < 7; ++i) {
        const int l = n > 0 ? sharpOrder[i] : sharpOrder[6 - i];
        if (l == letter)
            return n > 0 ? 1 : -1;
    }
    return 0;
}

// Reads duration number, dots and triplet mark from text at pos.
bool scoreTextCompactDuration(const QString& text, int& pos, ScoreTextCompactState& st, int& dots, bool& triplet)
{
    int start = pos;
    while (pos < text.size() && text.at(pos).isDigit())
        ++pos;
    // Without digits st.step stays as it was, which is how "c8 d" makes both notes eighths.
    if (pos > start) {
        const int n = text.mid(start, pos - start).toInt();
        static const int values[] = {0, 1, 2, 4, 8, 16, 32, 64, 128};
        // -2 marks "not found", because -1 is a real step, the breve written as 0. A number
        // outside the table, such as 3, returns before st.step is touched.
        int step = -2;
        for (int i = 0; i < 9; ++i) {
            if (values[i] == n)
                step = i - 1;
        }
        if (step < -1)
            return false;
        st.step = step;
    }
    dots = 0;
    while (pos < text.size() && text.at(pos) == QLatin1Char('.')) {
        ++dots;
        ++pos;
    }
    triplet = pos < text.size() && text.at(pos) == QLatin1Char('t');
    if (triplet)
        ++pos;
    return true;
}

// Reads one pitch (letter, alteration, octave marks) at pos; pitch relative to the tonic.
bool scoreTextCompactPitch(const QString& text, int& pos, const Key& key, int& pitch, int& alter)
{
    static const QString letters = QStringLiteral("cdefgab");
    const int letter = pos < text.size() ? letters.indexOf(text.at(pos)) : -1;
    // Fails without moving pos, so the caller can still try the token another way.
    if (letter < 0)
        return false;
    ++pos;
    int absAlter = 0;
    for (;;) {
        // Accidentals add up until something else follows. A plain "b" counts as a flat only at
        // the end or before a non-letter: "eb4" is read as e flat, but in "ebt" the loop stops
        // before the "b".
        if (text.midRef(pos, 2) == QLatin1String("is")) {
            ++absAlter;
            pos += 2;
        } else if (text.midRef(pos, 2) == QLatin1String("es")) {
            --absAlter;
            pos += 2;
        } else if (pos < text.size() && text.at(pos) == QLatin1Char('#')) {
            ++absAlter;
            ++pos;
        } else if (pos < text.size() && text.at(pos) == QLatin1Char('b') && pos + 1 <= text.size()
                   && (pos + 1 == text.size() || !text.at(pos + 1).isLetter())) {
            --absAlter;
            ++pos;
        } else {
            break;
        }
    }
    int octave = 0;
    while (pos < text.size() && (text.at(pos) == QLatin1Char('\'') || text.at(pos) == QLatin1Char(','))) {
        octave += text.at(pos) == QLatin1Char('\'') ? 1 : -1;
        ++pos;
    }
    // Pitches count steps from the tonic, and an unmarked letter falls in the seven steps from the
    // tonic upwards. With tonic 4 (g), "g" gives 0, while "c" gives 0 - 4 = -4, raised by 7 to 3.
    const int tonic = key.DiatonicPitch() % 7;
    pitch = letter - tonic + 7 * octave;
    if (letter < tonic)
        pitch += 7;
    // The stored alteration is relative to the key: with one sharp, "fis" gives 1 - 1 = 0 and a
    // plain "f" gives 0 - 1 = -1.
    alter = absAlter - scoreTextKeyAlter(key, letter);
    return true;
}

NoteObj* scoreTextCompactObject(const QString& token, ScoreTextCompactState& st)
{
    static const QStringList clefs = {"treble", "bass", "alto", "tenor"};
    // Whole words are tested before pitches, because "bass" and "alto" begin with pitch letters
    // and would otherwise fail as notes with leftover text. The same goes for the "clef:" and
    // "bar" forms below.
    if (clefs.contains(token)) {
        Clef c;
        c.fromQString(token);
        return new ClefObj(c);
    }
    if (token == QLatin1String("C"))
        return new MeterObj(Meter(4, 2));
    if (token == QLatin1String("open"))
        return new MeterObj(Meter(0, Meter::INFINITE_LOG2));
    static const QRegularExpression meterForm(QStringLiteral("^(\\d+)/(\\d+)$"));
    const auto m = meterForm.match(token);
    if (m.hasMatch())
        return scoretext::parseObject(QStringLiteral("meter:") + token);
    if (token == QLatin1String("||"))
        return new ExplicitBarline(1, ExplicitBarline::RangeStave);
    if (token == QLatin1String("|."))
        return new ExplicitBarline(2, ExplicitBarline::RangeStave);
    if (token == QLatin1String(":|"))
        return new ExplicitBarline(3, ExplicitBarline::RangeStave);
    if (token == QLatin1String("|:"))
        return new ExplicitBarline(4, ExplicitBarline::RangeStave);
    if (token == QLatin1String(":|:"))
        return new ExplicitBarline(5, ExplicitBarline::RangeStave);
    if (token.startsWith(QLatin1String("clef:")) || token == QLatin1String("bar") || token.startsWith(QLatin1String("bar:")))
        return scoretext::parseObject(token);
    if (token.startsWith(QLatin1String("key:"))) {
        // The cast holds because parseObject returns a KeyObj for any token with the head "key".
        // The key is remembered so that later notes get their tonic and alterations from it.
        auto* k = static_cast<KeyObj*>(scoretext::parseObject(token));
        st.key = k->keyValue;
        return k;
    }
    const QChar first = token.isEmpty() ? QChar() : token.at(0);
    // Starts after the letter that names the kind of rest.
    int pos = 1;
    int dots = 0;
    bool triplet = false;
    if (first == QLatin1Char('r') || first == QLatin1Char('s') || first == QLatin1Char('x')) {
        if (!scoreTextCompactDuration(token, pos, st, dots, triplet))
            return nullptr;
        auto* r = new Rest(st.step, dots);
        if (triplet)
            r->SetTuplet(Tuplet(3));
        // In "r1*3" the duration ends at the star and the rest of the token is the bar count.
        // Moving pos to the end lets the leftover check below pass.
        if (token.midRef(pos, 1) == QLatin1String("*")) {
            r->SetNBars(token.mid(pos + 1).toInt());
            pos = token.size();
        }
        if (first == QLatin1Char('s')) {
            r->SetFiller(true);
            r->SetInvisible(true);
        } else if (first == QLatin1Char('x')) {
            r->SetInvisible(true);
        }
        // Text left after the duration makes the token invalid, and the rest already built must be
        // freed.
        if (pos != token.size()) {
            delete r;
            return nullptr;
        }
        return r;
    }
    // Heads are collected before any chord exists, so the early returns below have nothing to
    // free.
    QVector<QPair<int, int>> heads;
    pos = 0;
    if (first == QLatin1Char('<')) {
        const int close = token.indexOf(QLatin1Char('>'));
        if (close < 0)
            return nullptr;
        for (const QString& h : token.mid(1, close - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            int p = 0, hp = 0, a = 0;
            // A head must be used up completely, so a duration inside the brackets, as in "<c4
            // e>", rejects the chord.
            if (!scoreTextCompactPitch(h, p, st.key, hp, a) || p != h.size())
                return nullptr;
            heads.append(qMakePair(hp, a));
        }
        pos = close + 1;
    } else {
        int hp = 0, a = 0;
        // The fallback is reached when the first character is not a pitch letter, as in "q:0,2".
        // It leaves st alone, so a following note without a number keeps the last compact
        // duration.
        if (!scoreTextCompactPitch(token, pos, st.key, hp, a))
            return scoretext::parseObject(token);
        heads.append(qMakePair(hp, a));
    }
    // Empty brackets, an unknown duration number or leftover text all give null. The duration
    // stands after the closing bracket and holds for the whole chord.
    if (heads.isEmpty() || !scoreTextCompactDuration(token, pos, st, dots, triplet) || pos != token.size())
        return nullptr;
    auto* c = new NChord(st.step, dots, heads.first().first, heads.first().second, 0);
    for (int i = 1; i < heads.size(); ++i) {
        const int h = c->ToggleHead(heads.at(i).first);
        if (h >= 0)
            c->heads[h].SetAlter(heads.at(i).second);
    }
    if (triplet)
        c->SetTuplet(Tuplet(3));
    return c;
}

// Splits text at a separator character that is not inside a chord's brackets.
QStringList scoreTextSplit(const QString& text, QChar sep)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('<'))
            ++depth;
        else if (text.at(i) == QLatin1Char('>'))
            --depth;
        else if (depth == 0 && text.at(i) == sep) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The remainder is added even when empty, so the result has at least one part, and system
    // therefore builds at least one stave with one voice from empty text.
    parts << text.mid(start);
    return parts;
}

// Joins "<c e g>4" back into one token after splitting at blanks.
QStringList scoreTextTokens(const QString& text)
{
    QStringList tokens;
    QString pending;
    for (const QString& t : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        // "<c e g>4" arrives as "<c", "e" and "g>4"; pieces are joined with single blanks until
        // one contains the closing bracket.
        if (!pending.isEmpty()) {
            pending += QLatin1Char(' ') + t;
            if (t.contains(QLatin1Char('>'))) {
                tokens << pending;
                pending.clear();
            }
        } else if (t.startsWith(QLatin1Char('<')) && !t.contains(QLatin1Char('>'))) {
            pending = t;
        } else {
            tokens << t;
        }
    }
    // An unclosed bracket is still passed on, so fillCompact warns about it instead of losing it
    // unnoticed.
    if (!pending.isEmpty())
        tokens << pending;
    return tokens;
}

// The compact duration of a durational object: number, dots, "t" for a triplet.
QString scoreTextCompactDurationText(const DurationalObj& obj)
{
    static const char* const numbers[] = {"0", "1", "2", "4", "8", "16", "32", "64", "128", "256"};
    const int step = obj.Step();
    // The table starts at the breve, step -1, hence the offset of one: a quarter, step 2, takes
    // entry 3, which is "4".
    QString out = step >= -1 && step <= 8 ? QLatin1String(numbers[step + 1]) : QStringLiteral("?");
    out += QString(obj.NDots(), QLatin1Char('.'));
    if (obj.GetTuplet().IsTriplet())
        out += QLatin1Char('t');
    return out;
}

// The compact pitch of a head: letter, "is"/"es" per semitone, octave marks;
// the inverse of scoreTextCompactPitch.
QString scoreTextCompactPitchText(int pitch, int alter, const Key& key)
{
    static const QString letters = QStringLiteral("cdefgab");
    const int tonic = key.DiatonicPitch() % 7;
    const int y = pitch + tonic;
    // The double modulo keeps the letter between 0 and 6 for pitches below c. With tonic 0, pitch
    // -1 gives letter 6 and octave -1, written "b,".
    const int letter = ((y % 7) + 7) % 7;
    int octave = (y - letter) / 7;
    // Takes back the 7 that the reader adds to letters below the tonic. With tonic 4, pitch 3
    // gives y = 7, letter c and octave 1, which drops to 0, so plain "c" is written.
    if (letter < tonic)
        --octave;
    // Adds the key's own alteration back, since the text spells the full accidental. At most one
    // of the two loops below runs, depending on the sign.
    const int absAlter = alter + scoreTextKeyAlter(key, letter);
    QString out(letters.at(letter));
    for (int i = 0; i < absAlter; ++i)
        out += QLatin1String("is");
    for (int i = 0; i > absAlter; --i)
        out += QLatin1String("es");
    out += QString(qAbs(octave), octave > 0 ? QLatin1Char('\'') : QLatin1Char(','));
    return out;
}

QString scoreTextCompactObjectText(const NoteObj& obj)
{
    switch (obj.Type()) {
    case NoteObj::TypeRest: {
        const auto& r = static_cast<const Rest&>(obj);
        // The filler test comes first because a rest read from "s" is invisible as well and would
        // otherwise be written as "x".
        const QChar kind = r.IsFiller() ? QLatin1Char('s') : r.IsInvisible() ? QLatin1Char('x') : QLatin1Char('r');
        QString out = kind + scoreTextCompactDurationText(r);
        if (r.NBars() > 1)
            out += QLatin1Char('*') + QString::number(r.NBars());
        return out;
    }
    case NoteObj::TypeChord: {
        const auto& c = static_cast<const NChord&>(obj);
        QStringList heads;
        // The key comes from the chord itself, so the spelling is right only if that key is up to
        // date.
        for (int i = 0; i < c.NHeads(); ++i)
            heads << scoreTextCompactPitchText(c.heads[i].Pitch(), c.heads[i].Alter(), c.key);
        QString out = heads.size() == 1 ? heads.first() : QLatin1Char('<') + heads.join(QLatin1Char(' ')) + QLatin1Char('>');
        out += scoreTextCompactDurationText(c);
        if (c.TieFlag(true))
            out += QLatin1Char('~');
        return out;
    }
    case NoteObj::TypeClef: {
        static const QStringList names = {"treble", "bass", "alto", "tenor"};
        const QString name = static_cast<const ClefObj&>(obj).clefValue.toQString();
        // Four clefs have a bare word in the compact form; the others need the "clef:" prefix to
        // be read back.
        return names.contains(name) ? name : QStringLiteral("clef:") + name;
    }
    case NoteObj::TypeKey:
        return QStringLiteral("key:") + QString::number(int(static_cast<const KeyObj&>(obj).keyValue.Code()));
    case NoteObj::TypeMeter: {
        const Meter& m = static_cast<const MeterObj&>(obj).meterValue;
        // Tested first because an open meter has a word of its own instead of a fraction.
        if (m.IsInfinite())
            return QStringLiteral("open");
        return QString::number(m.Numerator()) + QLatin1Char('/') + QString::number(m.Denominator());
    }
    case NoteObj::TypeExplicitBarline: {
        static const char* const names[] = {"bar", "||", "|.", ":|", "|:", ":|:", "bar:dashed"};
        const int type = static_cast<const ExplicitBarline&>(obj).type;
        return type <= 6 ? QLatin1String(names[type]) : QStringLiteral("?bar");
    }
    default:
        return QLatin1Char('?') + QString::number(obj.Type());
    }
}

} // namespace

namespace scoretext {

QString compactVoice(const VozOvudo& voice)
{
    QStringList tokens;
    for (const NoteObj* o : voice.objects) {
        tokens << scoreTextCompactObjectText(*o);
        // Implicit barlines are not in the voice's list but in a chain linked to the object before
        // them. Linked objects of other types are left out of the text.
        for (const NoteObj* b = o->LinkedObj(); b; b = b->LinkedObj()) {
            if (b->Type() == NoteObj::TypeImplicitBarline)
                tokens << QStringLiteral("|");
        }
    }
    return tokens.join(QLatin1Char(' '));
}

QString compactSystem(const System& system)
{
    QStringList staves;
    for (int s = 0; s < system.NStaves(); ++s) {
        const Stave* stave = system.GetStave(s);
        QStringList voices;
        for (int v = 0; v < stave->NVoices(); ++v)
            voices << compactVoice(*stave->GetVoice(v));
        staves << voices.join(QStringLiteral(" & "));
    }
    return staves.join(QStringLiteral(" ; "));
}

QStringList compactSystems(const Score& score)
{
    QStringList out;
    for (int i = 0; i < score.NSystems(); ++i)
        out << compactSystem(*score.systems.at(i));
    return out;
}

void fillCompact(VozOvudo* voice, const QString& text)
{
    // The state is new on every call, so a voice starts with quarters and the default key of its
    // stave, whatever the voice before it used.
    ScoreTextCompactState st;
    st.key = voice->stave ? voice->stave->defaultKey : Key();
    bool tieArrives = false;
    for (const QString& token : scoreTextTokens(text)) {
        if (token == QLatin1String("|")) {
            NoteObj* last = voice->objects.isEmpty() ? nullptr : voice->objects.last();
            // A barline at the very start has no object to hang on and is dropped.
            if (!last)
                continue;
            NoteObj* tail = last;
            // Goes to the end of the chain so that a second "|" in a row is added behind the first
            // instead of replacing it.
            while (tail->LinkedObj())
                tail = tail->LinkedObj();
            // The time is a placeholder; the loop at the end fills it in once the times are known.
            tail->SetLinkedObj(new ImplicitBarline(TTime()));
            continue;
        }
        // A trailing "~" ties the note to the next one.
        const bool tieBegins = token.size() > 1 && token.endsWith(QLatin1Char('~'));
        NoteObj* obj = scoreTextCompactObject(tieBegins ? token.chopped(1) : token, st);
        if (!obj) {
            qWarning("scoretext: unknown token \"%s\"", qPrintable(token));
            continue;
        }
        if (obj->IsChord()) {
            auto* c = static_cast<NChord*>(obj);
            // In "c4~ c4" the first note gets (false, true) and the second (true, false). Rests
            // and other objects do not touch tieArrives, so a tie stays open across them until the
            // next chord.
            c->SetTies(tieArrives, tieBegins);
            tieArrives = tieBegins;
        }
        obj->index = quint16(voice->objects.size());
        voice->InsertElem(obj, -1);
    }
    // Has to run before the loop below, which works out barline times from the start times of the
    // objects.
    voice->CalcTimes();
    // Attached barlines start where the object carrying them ends.
    for (NoteObj* o : qAsConst(voice->objects)) {
        for (NoteObj* b = o->LinkedObj(); b; b = b->LinkedObj())
            b->time = o->time + o->Duration();
    }
}

// Splits first at ";" and then at "&", both outside chord brackets. The system is handed to the
// caller and is not added to the score here.
System* system(const QString& text, Score* score)
{
    auto* sys = new System(score, System::KindEmpty);
    const QStringList staves = scoreTextSplit(text, QLatin1Char(';'));
    for (int s = 0; s < staves.size(); ++s) {
        auto* stave = new Stave(sys);
        // Staves are numbered from the top, so stave s refers to layout s; staveLayouts must be
        // given a count at least as large as the number of staves.
        stave->layoutIndex = quint8(s);
        sys->InsertStave(s, stave);
        for (const QString& voiceText : scoreTextSplit(staves.at(s), QLatin1Char('&'))) {
            auto* voice = new VozOvudo(stave);
            stave->InsertVoice(-1, voice);
            fillCompact(voice, voiceText);
        }
    }
    return sys;
}

Score* score(const QStringList& systems)
{
    auto* result = new Score;
    int layouts = 0;
    for (const QString& text : systems) {
        System* sys = system(text, result);
        sys->score = result;
        result->systems.append(sys);
        // Keeps the largest stave count, so systems of 1, 3 and 2 staves lead to 3 layouts.
        layouts = qMax(layouts, sys->NStaves());
    }
    // The layouts are put in place before the systems are arranged.
    staveLayouts(result, layouts);
    result->ArrangeSystems(false);
    return result;
}

void staveLayouts(Score* score, int count)
{
    // Old layouts go first, so calling this again replaces the set instead of adding to it.
    score->layout.ClearStaves();
    for (int i = 0; i < count; ++i)
        score->layout.AppendStaveLayout(new CStaveLayout(4));
}

QString shape(const VozOvudo& voice)
{
    QString out;
    for (const NoteObj* o : voice.objects) {
        switch (o->Type()) {
        case NoteObj::TypeRest:
            // Only fillers stand out here; a hidden rest written as "x4" shows as a plain "r".
            out += o->IsFiller() ? QLatin1Char('f') : QLatin1Char('r');
            break;
        case NoteObj::TypeChord:
            out += QLatin1Char('n');
            break;
        case NoteObj::TypeClef:
            out += QLatin1Char('C');
            break;
        case NoteObj::TypeKey:
            out += QLatin1Char('K');
            break;
        case NoteObj::TypeMeter:
            out += QLatin1Char('M');
            break;
        case NoteObj::TypeExplicitBarline:
            out += QLatin1Char('|');
            break;
        default:
            out += QLatin1Char('?');
            break;
        }
        // Adds one mark for each link in the chain, so a note followed by two barlines reads
        // "n''".
        for (const NoteObj* b = o->LinkedObj(); b; b = b->LinkedObj())
            out += QLatin1Char('\'');
    }
    return out;
}

} // namespace scoretext
