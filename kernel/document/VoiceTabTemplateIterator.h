#pragma once

#include "document/VoiceTabTemplateIndex.h"
#include "document/RecogMethodInfo.h"
#include "recog/RecogInstrSet.h"

#include <QVector>

// Walks through every valid template index of a recognition method and an
// instrument set, in the order of the pop-up's lists (the last field moves
// fastest). Lives for one enumeration:
//     for (VoiceTabTemplateIterator it(info, set); !it.atEnd(); it.next())
//         use(it.index());
class VoiceTabTemplateIterator
{
public:
    VoiceTabTemplateIterator(const RecogMethodInfo& info, const RecogInstrSet& set);

    bool atEnd() const { return m_atEnd; }
    // The current index; all -1 at the end.
    const VoiceTabTemplateIndex& index() const { return m_index; }
    // Moves to the next valid index, or to the end.
    void next();

private:
    // Recomputes the lists of the fields from d on, each at its first value.
    // False when a list is empty.
    bool fillFrom(int d);

    RecogMethodInfo m_info;
    RecogInstrSet m_set;
    VoiceTabTemplateIndex m_index;
    QVector<int> m_lists[VoiceTabTemplateIndex::FieldCount];
    int m_pos[VoiceTabTemplateIndex::FieldCount] = {};
    // Fields whose lists are current (all of them unless a list was empty).
    int m_filled = 0;
    bool m_atEnd = false;
};
