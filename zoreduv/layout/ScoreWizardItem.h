#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

#include <QVector>

// One row of the score wizard's instrument tree: a group or an instrument of
// the wizard data's display part. Its child rows are made on first access;
// the number of children is fixed when the row is made (insertion and
// removal of rows change it afterwards). Owns its child rows.
class ZOREDUV_EXPORT ScoreWizardItem
{
public:
    // The children of an "instrumentDisplay" element are its child elements,
    // those of a "group" the child elements of its "instruments"; any other
    // element has none.
    ScoreWizardItem(const XmlNode& element, ScoreWizardItem* parent, int row);
    ~ScoreWizardItem();
    ScoreWizardItem(const ScoreWizardItem&) = delete;
    ScoreWizardItem& operator=(const ScoreWizardItem&) = delete;

    int childCount() const { return m_children.size(); }
    // The child row, made on first access; null outside the rows.
    ScoreWizardItem* child(int row);
    ScoreWizardItem* parent() const { return m_parent; }
    int row() const { return m_row; }
    const XmlNode& element() const { return m_element; }

    // count new rows with an empty element before row; false (nothing done)
    // for a row outside 0 .. childCount() or a count below 1.
    bool insertChildren(int row, int count);
    // Releases the rows row .. row + count - 1; false (nothing done) when they
    // are not all there or count is below 1.
    bool removeChildren(int row, int count);

private:
    void renumberFrom(int row);

    QVector<ScoreWizardItem*> m_children;   // owned; null until first access
    QVector<XmlNode> m_childElements;       // parallel to m_children
    ScoreWizardItem* m_parent;              // not owned; null for the root
    int m_row;
    XmlNode m_element;
};
