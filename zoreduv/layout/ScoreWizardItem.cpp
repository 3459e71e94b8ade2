/*
 * Builds a tree of rows over XML elements, growing it on demand. Construction collects the child
 * elements and fills m_children with as many nulls, so childCount() is right before any child row
 * exists; child() then creates and caches the row. Insertion and removal edit both vectors in step
 * and then call renumberFrom(), because a row stores its own position.
 */
#include "layout/ScoreWizardItem.h"

#include <cstring>

ScoreWizardItem::ScoreWizardItem(const XmlNode& element, ScoreWizardItem* parent, int row)
    : m_parent(parent)
    , m_row(row)
    , m_element(element)
{
    XmlNode list;
    if (std::strcmp(element.name(), "instrumentDisplay") == 0)
        list = element;
    else if (std::strcmp(element.name(), "group") == 0)
        list = element.child("instruments");
    for (XmlNode c = list.firstChild(); !c.isEmpty(); c = c.nextSibling())
        m_childElements.append(c);
    m_children.fill(nullptr, m_childElements.size());
}

ScoreWizardItem::~ScoreWizardItem()
{
    qDeleteAll(m_children);
}

ScoreWizardItem* ScoreWizardItem::child(int row)
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    if (!m_children.at(row))
        m_children[row] = new ScoreWizardItem(m_childElements.at(row), this, row);
    return m_children.at(row);
}

bool ScoreWizardItem::insertChildren(int row, int count)
{
    if (row < 0 || row > m_children.size() || count < 1)
        return false;
    for (int k = 0; k < count; ++k) {
        m_childElements.insert(row + k, XmlNode());
        m_children.insert(row + k, new ScoreWizardItem(XmlNode(), this, row + k));
    }
    // The new rows got their numbers in the loop, so only the shifted ones remain: inserting 2
    // rows at 1 moves old row 1 to 3.
    renumberFrom(row + count);
    return true;
}

bool ScoreWizardItem::removeChildren(int row, int count)
{
    if (row < 0 || count < 1 || row + count > m_children.size())
        return false;
    // Entries that were never accessed are null, which delete accepts.
    for (int k = row; k < row + count; ++k)
        delete m_children.at(k);
    m_children.remove(row, count);
    m_childElements.remove(row, count);
    renumberFrom(row);
    return true;
}

void ScoreWizardItem::renumberFrom(int row)
{
    for (int k = row; k < m_children.size(); ++k) {
        if (m_children.at(k))
            m_children.at(k)->m_row = k;
    }
}
