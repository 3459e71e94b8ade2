#pragma once

#include "music/CFraction.h"

#include <QString>

class QWidget;
class RecogDoc;
class RecogSel;

// What the tone property panels share: the value ranges of the marked tones,
// gathered in one pass over the selection, and the texts and messages of
// their typed-value fields.
struct TonePropsRanges
{
    bool any = false; // some marked tone exists in the document
    int minVoice = 0;
    int maxVoice = 0;
    int minVelocity = 0;
    int maxVelocity = 0;
    int minBegin = 0; // samples
    int maxBegin = 0;
    int minLength = 0; // end minus begin, samples
    int maxLength = 0;
    CFraction minDurQuant = CFraction(0, 1); // rhythm end minus rhythm begin
    CFraction maxDurQuant = CFraction(0, 1);

    // One pass over the marked tones of sel (tones that no longer exist are
    // skipped); any stays false for other kinds.
    static TonePropsRanges of(const RecogSel& sel, const RecogDoc& doc);
};

// "%1" with a when the values of both ends are equal, else "[%1 .. %2]".
QString tonePropsRangeText(const QString& a, const QString& b, bool equal);
// A text that only repeats a range display ("[" ... "]"): confirming it
// changes nothing.
bool tonePropsIsRangeText(const QString& text);
// The critical box of a refused entry (its text: "Ungültige Eingabe:", a
// blank and the typed text), shown as plain text: the typed text is the
// user's own and never read as markup. The single button OK.
void tonePropsShowInvalid(QWidget* parent, const QString& title, const QString& text);
// Mirrored action texts without their '&' mnemonics, for every action tool
// button below panel.
void tonePropsDropAmpersands(QWidget* panel);
