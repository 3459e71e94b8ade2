// Tempo marks on durational objects and their attribute text.
#include "model/TempoMarks.h"

#include "fileformat/XmlAttr.h"
#include "fileformat/XmlNode.h"
#include "model/DurationalObj.h"

#include <cstdio>
#include <string>

// An index past the end repeats the last entry, so with 120 and 90 stored entry 5 reads as 90; a
// negative index reads the first.
float DurationalObj::Tempo(int i) const
{
    if (tempo.isEmpty())
        return 0.0f;
    if (i < 0)
        i = 0;
    return i < tempo.size() ? tempo.at(i) : tempo.last();
}

bool setTempoEntry(QVector<float>& tempo, int i, float value, bool keepZero)
{
    if (i < 0)
        return false;
    while (tempo.size() < i + 1)
        tempo.append(0.0f);
    bool clamped = false;
    if (value < 10.0f && !(keepZero && value == 0.0f)) {
        value = 10.0f;
        clamped = true;
    } else if (value > 720.0f) {
        value = 720.0f;
        clamped = true;
    }
    tempo[i] = value;
    // Zeros appended as padding fall away again: setting entry 3 of an empty list to 0 with
    // keepZero leaves it empty.
    while (!tempo.isEmpty() && tempo.last() <= 0.001f)
        tempo.removeLast();
    return clamped;
}

bool DurationalObj::SetTempo(int i, float value)
{
    return setTempoEntry(tempo, i, value, true);
}

void writeTempoAttribute(XmlNode node, const QVector<float>& tempo)
{
    if (tempo.isEmpty())
        return;
    std::string text;
    char buffer[32];
    for (int i = 0; i < tempo.size(); ++i) {
        // Adding 0.5 before the cut to int rounds to the nearest hundredth: 92.5 becomes 9250,
        // split into whole 92 and frac 50, and is written as 92.5.
        const float scaled = tempo.at(i) * 100.0f + 0.5f;
        const int n = int(scaled);
        const int whole = n / 100;
        const int frac = n % 100;
        if (frac == 0)
            std::snprintf(buffer, sizeof buffer, "%d", whole);
        else if (frac % 10 == 0)
            std::snprintf(buffer, sizeof buffer, "%d.%d", whole, frac / 10);
        else
            std::snprintf(buffer, sizeof buffer, "%d.%02d", whole, frac);
        if (i > 0)
            text += ' ';
        text += buffer;
    }
    XmlAttr::setAttribute(node, "tempo", text.c_str());
}
