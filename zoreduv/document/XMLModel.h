#pragma once

#include "zoreduv_global.h"
#include "fileformat/XmlNode.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QString>

#include <vector>

// One row of an XMLModel: an element, or an attribute of its parent's
// element (then it shares the parent's node). Owned by its parent item.
struct ZOREDUV_EXPORT XMLModelItem
{
    XmlNode node;
    std::vector<XMLModelItem*> children;   // one slot per row; empty until the row is asked for
    XMLModelItem* parent = nullptr;
    int row = 0;
    bool isAttribute = false;
    // The element's first text, looked up once: the tree changes under the model only through the
    // model itself, which keeps this up to date.
    bool textKnown = false;
    const char* text = nullptr;
    // The name and value decoded from UTF-8, made on the first read and kept up to date likewise.
    bool stringsKnown = false;
    QString nameString;
    QString valueString;

    XMLModelItem(const XmlNode& node, XMLModelItem* parent, int row, bool isAttribute);
    ~XMLModelItem();
    XMLModelItem(const XMLModelItem&) = delete;
    XMLModelItem& operator=(const XMLModelItem&) = delete;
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
    XMLModelItem* itemOf(const QModelIndex& index) const;
    // The element shown as the top-level row.
    XmlNode element() const { return m_element; }

    // From now on the model answers reads from its tree as it is and refuses every change; its
    // owner goes on with a copy of the tree.
    void detach() { m_detached = true; }
    bool isDetached() const { return m_detached; }

protected:
    // The name (column 0) or value (column 1) of a row as UTF-8 bytes inside the tree; null when none.
    const char* rawText(const XMLModelItem* item, int column) const;
    // The decoded name (column 0) or value (column 1) of a row.
    const QString& rowString(const XMLModelItem* item, int column) const;
    // The first text of the item's element; null when it has none.
    static const char* textOf(const XMLModelItem* item);
    // The icon of a row by its name in the library's icons, looked up once per model.
    QIcon rowIcon(int kind) const;
    // The bytes a value stands for: a byte array as it is, anything else as UTF-8 text.
    static QByteArray bytesOf(const QVariant& value);

private:
    // Rows of an item: attributes and child elements of its element (one row, the element, for the root).
    int rowsOf(const XMLModelItem* item) const;
    XMLModelItem* childItem(XMLModelItem* item, int row) const;
    void shiftRows(XMLModelItem* item, int from, int delta);

    XmlNode m_element;
    XMLModelItem* m_root;
    mutable QIcon m_icons[3];
    mutable bool m_iconsLoaded = false;
    bool m_detached = false;
};
