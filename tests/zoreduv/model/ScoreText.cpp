#include "ScoreText.h"

#include "core/Tuplet.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/VozOvudo.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct ScoreTextDuration
{
    int step = 2;
    int dots = 0;
    bool triplet = false;
    bool ok = false;
};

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
        for (int den = parts.value(1).toInt(); den > 1; den /= 2)
            ++log2;
        return new MeterObj(Meter(static_cast<unsigned char>(parts.value(0).toInt()), static_cast<unsigned char>(log2)));
    }
    if (head == QLatin1String("bar")) {
        static const QStringList types = {"single", "double", "end", "repEnd", "repBegin", "repEndBegin", "dashed"};
        const int type = arg.isEmpty() ? 0 : types.indexOf(arg);
        return type < 0 ? nullptr : new ExplicitBarline(type, ExplicitBarline::RangeStave);
    }
    if (head == QLatin1String("r"))
        return rest(token);
    return chord(token);
}

Rest* rest(const QString& token)
{
    const QString arg = token.mid(token.indexOf(QLatin1Char(':')) + 1);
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
    const QStringList heads = token.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    NChord* c = nullptr;
    for (const QString& h : heads) {
        int pitch = 0;
        int alter = 0;
        if (!scoreTextParseHead(h, pitch, alter)) {
            delete c;
            return nullptr;
        }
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

void fillVoice(VozOvudo* voice, const QString& text)
{
    Clef clef;
    Key key;
    Meter meter;
    TTime time;
    for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        NoteObj* obj = parseObject(token);
        if (!obj)
            continue;
        obj->voice = voice;
        obj->index = quint16(voice->objects.size());
        obj->clef = clef;
        obj->key = key;
        obj->meter = meter;
        obj->time = time;
        voice->objects.append(obj);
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
