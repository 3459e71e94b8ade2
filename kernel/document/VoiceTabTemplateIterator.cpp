/*
 * Enumerates the indices like an odometer: next advances the last field that has a value left, and
 * fillFrom rebuilds the lists behind it, since they depend on it. The constructor calls next when
 * the first fill meets an empty list, so after construction the index is complete or atEnd is
 * true.
 */
#include "document/VoiceTabTemplateIterator.h"

#include <algorithm>

VoiceTabTemplateIterator::VoiceTabTemplateIterator(const RecogMethodInfo& info, const RecogInstrSet& set)
    : m_info(info), m_set(set)
{
    if (!fillFrom(0))
        next();
}

bool VoiceTabTemplateIterator::fillFrom(int d)
{
    for (m_filled = d; m_filled < VoiceTabTemplateIndex::FieldCount; ++m_filled) {
        QVector<int>& list = m_lists[m_filled];
        list = m_index.allowedValues(m_filled, m_info, m_set);
        m_pos[m_filled] = 0;
        if (list.isEmpty()) {
            // m_filled stays on the empty field, so next resumes at the field before it and
            // ignores the old lists behind.
            m_index.setField(m_filled, -1);
            return false;
        }
        m_index.setField(m_filled, list.first());
    }
    return true;
}

void VoiceTabTemplateIterator::next()
{
    while (!m_atEnd) {
        // The highest field whose list has a further value; fields after an
        // empty list have no list yet.
        int n = std::min(m_filled, int(VoiceTabTemplateIndex::FieldCount)) - 1;
        while (n >= 0 && m_pos[n] + 1 >= m_lists[n].size())
            --n;
        if (n < 0) {
            m_atEnd = true;
            m_index = VoiceTabTemplateIndex();
            return;
        }
        ++m_pos[n];
        m_index.setField(n, m_lists[n].at(m_pos[n]));
        if (fillFrom(n + 1))
            return;
    }
}
