/*
 * Helpers shared by the tone property panels. A panel passes its selection to TonePropsRanges::of
 * and feeds the resulting ends to tonePropsRangeText; when Return is pressed, tonePropsIsRangeText
 * recognises that display text so it isn't evaluated as input. None of the functions keeps state
 * between calls.
 */
#include "panels/TonePropsTools.h"

#include "buttons/ActionToolButton.h"
#include "document/RecogDoc.h"
#include "document/RecogTone.h"
#include "edit/RecogSel.h"

#include <QMessageBox>
#include <QPointer>

#include <algorithm>

TonePropsRanges TonePropsRanges::of(const RecogSel& sel, const RecogDoc& doc)
{
    TonePropsRanges r;
    if (!sel.isTones())
        return r;
    const QVector<QVector<RecogTone>>& tones = doc.result().tones;
    for (const RecogSelTone& st : sel.selTones) {
        // A selection can refer to tones that are gone. The voice has to be checked before the
        // index, since tones[st.voice] is read for the second test.
        if (st.voice < 0 || st.voice >= tones.size() || st.index < 0 || st.index >= tones[st.voice].size())
            continue;
        const RecogTone& t = tones[st.voice][st.index];
        const int length = t.endSample - t.beginSample;
        const CFraction durQuant = t.rhythmEnd - t.rhythmBegin;
        // The first tone found sets both ends. Starting from the zero defaults would be wrong:
        // begins of 400 and 900 must give a minimum of 400, not 0.
        if (!r.any) {
            r.any = true;
            r.minVoice = r.maxVoice = st.voice;
            r.minVelocity = r.maxVelocity = t.velocity;
            r.minBegin = r.maxBegin = t.beginSample;
            r.minLength = r.maxLength = length;
            r.minDurQuant = r.maxDurQuant = durQuant;
            continue;
        }
        r.minVoice = std::min(r.minVoice, st.voice);
        r.maxVoice = std::max(r.maxVoice, st.voice);
        r.minVelocity = std::min(r.minVelocity, t.velocity);
        r.maxVelocity = std::max(r.maxVelocity, t.velocity);
        r.minBegin = std::min(r.minBegin, t.beginSample);
        r.maxBegin = std::max(r.maxBegin, t.beginSample);
        r.minLength = std::min(r.minLength, length);
        r.maxLength = std::max(r.maxLength, length);
        if (durQuant < r.minDurQuant)
            r.minDurQuant = durQuant;
        if (r.maxDurQuant < durQuant)
            r.maxDurQuant = durQuant;
    }
    return r;
}

QString tonePropsRangeText(const QString& a, const QString& b, bool equal)
{
    if (equal)
        return a;
    return QStringLiteral("[%1 .. %2]").arg(a, b);
}

bool tonePropsIsRangeText(const QString& text)
{
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

void tonePropsShowInvalid(QWidget* parent, const QString& title, const QString& text)
{
    // exec() runs a nested event loop in which the parent may be destroyed along with the box. The
    // QPointer is then null and the deletion below is skipped.
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Critical);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::NoButton);
    box->exec();
    if (box)
        box->deleteLater();
}

void tonePropsDropAmpersands(QWidget* panel)
{
    // findChildren searches all levels, so buttons inside nested containers are reached too.
    for (VezEdaviv::ActionToolButton* b : panel->findChildren<VezEdaviv::ActionToolButton*>())
        b->setKeepAmpersand(false);
}
