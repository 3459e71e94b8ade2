#pragma once

#include "fileformat/XmlNode.h"
#include "zoreduv_global.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <memory>
#include <vector>

// One row of an XMLModel: an element, or an attribute of its parent's
// element (then it shares the parent's node). Items belong to their model,
// which keeps them in blocks of its own and frees them all at once.
struct ZOREDUV_EXPORT XMLModelItem
{
    XmlNode node;
    std::vector<XMLModelItem*> children;   // one slot per row; empty until the row is asked for
    XMLModelItem* parent = nullptr;
    int row = 0;
    bool isAttribute = false;
    int attributes = 0;                 // an element's attribute rows (its first rows)
    // What the row shows, looked up on the first read: the tree changes under the model only
    // through the model itself, which forgets these whenever it changes the row's texts.
    bool known = false;
    bool rawKnown = false;              // rawName and rawValue set (when the row was made)
    signed char iconKind = 0;           // 0 attribute, 1 element with a text, 2 element without
    const char* rawName = nullptr;      // the name's UTF-8 bytes inside the tree
    const char* rawValue = nullptr;     // the attribute's value or the element's first text; null when none
    QString nameString;
    QString valueString;

    XMLModelItem() = default;
    XMLModelItem(const XMLModelItem&) = delete;
    XMLModelItem& operator=(const XMLModelItem&) = delete;

    // Drops what was looked up, after a change of the row's name, value or kind.
    void forget()
    {
        known = false;
        rawKnown = false;
    }
};

// An editable tree model over an XML element: one row per attribute, then
// one per child element; column 0 the name, column 1 the value (an
// attribute's value or the element's first text). The element given is the
// only top-level row; the invisible top node above it ("modelRoot") is the
// root item and is not part of the tree, so the model works on the caller's
// tree in place: every accepted change is a change of that tree.
//
// Role 256 hands out the addresses of the UTF-8 bytes inside the tree. They
// stay valid while the tree does not change; a detached model (see detach)
// never changes its tree again.
class ZOREDUV_EXPORT XMLModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The data role that tells whether a row is an attribute.
    static constexpr int AttributeRole = Qt::WhatsThisRole;
    // The data role of the raw UTF-8 addresses.
    static constexpr int RawRole = Qt::UserRole;

    explicit XMLModel(const XmlNode& element);
    ~XMLModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The item of a valid index, the root item for an invalid one.
    XMLModelItem* itemOf(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<XMLModelItem*>(index.internalPointer()) : m_root;
    }
    // The element shown as the top-level row.
    XmlNode element() const { return m_element; }

    // From now on the model answers reads from its tree as it is and refuses every change; its
    // owner goes on with a copy of the tree.
    void detach() { m_detached = true; }
    bool isDetached() const { return m_detached; }

protected:
    // For a model with more columns than name and value (the columns past 1 are the derived model's).
    XMLModel(const XmlNode& element, int columns);

    // What data answers for a row's name (column 0) or value (column 1). Inline, so that a derived
    // model answers these columns without a further call: a reader asks them for every row.
    QVariant cellData(const XMLModelItem* item, int column, int role) const
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return rowString(item, column);
        case Qt::DecorationRole:
            return column == 0 ? rowIcon(knownItem(item)->iconKind) : QVariant();
        case AttributeRole:
            return column == 0 ? QVariant(item->isAttribute) : QVariant();
        case RawRole: {
            const char* text = rawText(item, column);
            return text ? QVariant::fromValue(static_cast<void*>(const_cast<char*>(text))) : QVariant();
        }
        default:
            return QVariant();
        }
    }
    // The name (column 0) or value (column 1) of a row as UTF-8 bytes inside the tree; null when none.
    const char* rawText(const XMLModelItem* item, int column) const
    {
        const XMLModelItem* known = knownItem(item);
        return column == 0 ? known->rawName : known->rawValue;
    }
    // The decoded name (column 0) or value (column 1) of a row.
    const QString& rowString(const XMLModelItem* item, int column) const
    {
        const XMLModelItem* known = knownItem(item);
        return column == 0 ? known->nameString : known->valueString;
    }
    // The item with its row texts looked up.
    const XMLModelItem* knownItem(const XMLModelItem* item) const { return item->known ? item : lookUp(item); }
    // The icon of a row by its name in the library's icons, looked up once per model.
    const QVariant& rowIcon(int kind) const { return m_iconsLoaded ? m_icons[kind] : loadIcon(kind); }
    // The bytes a value stands for: a byte array as it is, anything else as UTF-8 text.
    static QByteArray bytesOf(const QVariant& value);

private:
    class ItemStore;

    const XMLModelItem* lookUp(const XMLModelItem* item) const;
    const QVariant& loadIcon(int kind) const;
    XMLModelItem* childItem(XMLModelItem* item, int row) const;
    // Makes every row of the item not made yet, in one pass over its element.
    void makeRows(XMLModelItem* item) const;
    XMLModelItem* makeElementItem(const XmlNode& element, XMLModelItem* parent, int row) const;
    void shiftRows(XMLModelItem* item, int from, int delta);
    // A new item from the model's store, and the return of an item with everything below it.
    XMLModelItem* makeItem(const XmlNode& node, XMLModelItem* parent, int row, bool isAttribute) const;
    void releaseItem(XMLModelItem* item);

    XmlNode m_element;
    int m_columns;
    std::unique_ptr<ItemStore> m_store;
    XMLModelItem* m_root;
    mutable QVariant m_icons[3];
    mutable bool m_iconsLoaded = false;
    bool m_detached = false;
};
