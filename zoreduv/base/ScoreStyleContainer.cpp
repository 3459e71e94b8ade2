/*
 * Manages the ordered style list and protects built-in styles from removal by removeAt. Names are
 * not checked for duplicates on append or insert, and the lookups scan from the front and answer
 * the first match.
 */
#include "base/ScoreStyleContainer.h"

#include "base/ZoreduvStyleRegistry.h"

ScoreStyleContainer::ScoreStyleContainer() = default;
ScoreStyleContainer::ScoreStyleContainer(const ScoreStyleContainer &other) = default;
ScoreStyleContainer::ScoreStyleContainer(ScoreStyleContainer &&other) noexcept : m_styles(std::move(other.m_styles))
{
    other.m_styles.clear();
}
ScoreStyleContainer &ScoreStyleContainer::operator=(const ScoreStyleContainer &other) = default;
ScoreStyleContainer &ScoreStyleContainer::operator=(ScoreStyleContainer &&other) noexcept
{
    // Without this test a self-move would reach the clear below and lose the container's own
    // entries.
    if (this != &other) {
        m_styles = std::move(other.m_styles);
        // A moved-from list is not guaranteed to be empty, so clearing it keeps the promise made
        // in the header.
        other.m_styles.clear();
    }
    return *this;
}
ScoreStyleContainer::~ScoreStyleContainer() = default;

void ScoreStyleContainer::append(const ScoreStyleNamed &style)
{
    m_styles.append(style);
}

void ScoreStyleContainer::insert(int position, const ScoreStyleNamed &style)
{
    m_styles.insert(position, style);
}

void ScoreStyleContainer::swap(int a, int b)
{
    if (a != b)
        m_styles.swapItemsAt(a, b);
}

void ScoreStyleContainer::clear()
{
    m_styles.clear();
}

void ScoreStyleContainer::removeAt(int index)
{
    // The range tests must come first, because isFixed reads the entry without checking the index.
    if (index < 0 || index >= m_styles.size() || isFixed(index))
        return;
    m_styles.removeAt(index);
}

bool ScoreStyleContainer::isFixed(int index) const
{
    // Only the data counts, so a built-in style stays fixed under a changed name.
    return ZoreduvStyleRegistry::isFixedStyle(m_styles.at(index).data);
}

int ScoreStyleContainer::indexOfName(const QString &name) const
{
    for (int i = 0; i < m_styles.size(); ++i)
        if (m_styles.at(i).name == name)
            return i;
    return -1;
}

int ScoreStyleContainer::indexOfData(const ScoreStyleData &data) const
{
    for (int i = 0; i < m_styles.size(); ++i)
        if (m_styles.at(i).data == data)
            return i;
    return -1;
}
