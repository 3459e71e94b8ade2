#pragma once

#include "document/RecogTone.h"
#include "document/VoiceValues.h"
#include "edit/RecogOp.h"

#include <QString>
#include <QVector>

// Replaces the voice table as a whole: layout text, voice values, the tones
// of all voices and the sung melody's voice range (instrument-set mask of
// the content info; -1 keeps it).
class RecogOpVoiceTab : public RecogOp
{
public:
    RecogOpVoiceTab(RecogDoc* doc, const RecogSel& selBefore, const RecogSel& selAfter, const QString& xml,
                    const QVector<VoiceValues>& values, const QVector<QVector<RecogTone>>& tones, int mask);
    void apply(bool redo) override;
    int changeMask() const override { return 113; }
    bool affectsSound() const override { return true; }
    int finishKind() const override { return 0; }

private:
    struct State {
        QString xml;
        QVector<VoiceValues> values;
        QVector<QVector<RecogTone>> tones;
        int mask = -1;
    };
    State m_before;
    State m_after;
};

// A new layout text (staff names, clefs and the like).
class RecogOpVoiceTabXml : public RecogOp
{
public:
    RecogOpVoiceTabXml(RecogDoc* doc, const RecogSel& selBefore, const QString& xml);
    void apply(bool redo) override;
    int changeMask() const override { return 16; }
    bool affectsSound() const override { return true; }
    int finishKind() const override { return 2; }

private:
    QString m_before;
    QString m_after;
};

// A drag over the layout text: changes are measured against the text the
// drag started from, not against the document's text.
class RecogOpVoiceTabXmlDrag : public RecogOp
{
public:
    RecogOpVoiceTabXmlDrag(RecogDoc* doc, const RecogSel& selBefore, const QString& startXml);
    void apply(bool redo) override;
    int changeMask() const override { return 16; }
    bool affectsSound() const override { return false; }
    int finishKind() const override { return 2; }

    bool setNew(const QString& xml);

private:
    QString m_atConstruction;
    QString m_start;
    QString m_current;
};
