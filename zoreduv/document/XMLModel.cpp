/*
 * Shows an XML tree as a Qt item model with two columns, name and value, where the attributes of
 * an element come first as rows and its child elements follow. Items are made only when index()
 * asks for them: until then their place in the parent's children is null, though it already counts
 * as a row. Names and values are decoded on first use by lookUp and kept in the item until an edit
 * makes it forget them. Edits go straight into the XML nodes, so the children lists and stored row
 * numbers must be changed in step with the tree.
 */
#include "document/XMLModel.h"

#include "core/ZoreduvImpl.h"

#include <QIcon>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

// The model's items, made in blocks: a walk over a large tree makes tens of
// thousands of them, and the model frees them all together. Items given back
// (removed rows) are made again from a free list.
class XMLModel::ItemStore
{
public:
    // Takes a returned item first, then the next one of the newest block; the 129th item without
    // returns opens a second block. Growing m_blocks moves only the pointers to the blocks, so
    // item addresses stay valid for model indexes and parent links.
    XMLModelItem* take()
    {
        if (!m_free.empty()) {
            XMLModelItem* item = m_free.back();
            m_free.pop_back();
            return item;
        }
        if (m_used == BlockSize || m_blocks.empty()) {
            m_blocks.emplace_back(new XMLModelItem[BlockSize]);
            m_used = 0;
        }
        return &m_blocks.back()[m_used++];
    }

    // Leaves the item empty for its next use.
    void giveBack(XMLModelItem* item)
    {
        // row and isAttribute keep their old values here, because makeItem sets both on reuse.
        item->node = XmlNode();
        item->children.clear();
        item->children.shrink_to_fit();
        item->parent = nullptr;
        item->known = false;
        item->nameString.clear();
        item->valueString.clear();
        m_free.push_back(item);
    }

private:
    static constexpr size_t BlockSize = 128;   // small enough to come from the heap, not from new pages
    std::vector<std::unique_ptr<XMLModelItem[]>> m_blocks;
    std::vector<XMLModelItem*> m_free;
    size_t m_used = 0;
};

// Decoded texts shared by the rows that show the same short text: names repeat
// all over a score's tree, and so do small values ("0", "1", "true"), so most
// rows need no text of their own.
class XMLModel::NameCache
{
public:
    static constexpr size_t MaxShared = 15;   // longer texts are decoded for their row alone

    // The bound counts bytes, not characters, so a short text with many umlauts may already be too
    // long to share. A null or empty text gives a null QString and takes no place in the cache.
    QString text(const char* bytes)
    {
        if (!bytes || !*bytes)
            return QString();
        const size_t length = std::strlen(bytes);
        if (length > MaxShared)
            return QString::fromUtf8(bytes, int(length));
        // Assigning to the kept string reuses its memory, so a look-up that finds its text needs
        // no new allocation.
        m_key.assign(bytes, length);
        auto found = m_texts.find(m_key);
        if (found == m_texts.end())
            found = m_texts.emplace(m_key, QString::fromUtf8(bytes, int(length))).first;
        // Copies of a QString share their data, so rows with the same text hold it once.
        return found->second;
    }

private:
    std::unordered_map<std::string, QString> m_texts;
    std::string m_key;   // reused for the look-ups
};

// The root item is never shown itself: it only carries the given element as its single row, or no
// row when that element is empty.
XMLModel::XMLModel(const XmlNode& element)
    : QAbstractItemModel(nullptr), m_element(element), m_store(new ItemStore), m_names(new NameCache)
{
    m_root = m_store->take();
    m_root->children.resize(m_element.isEmpty() ? 0 : 1, nullptr);
}

XMLModel::~XMLModel() = default;   // the store frees every item

XMLModelItem* XMLModel::makeItem(const XmlNode& node, XMLModelItem* parent, int row, bool isAttribute) const
{
    XMLModelItem* item = m_store->take();
    item->node = node;
    item->parent = parent;
    item->row = row;
    item->isAttribute = isAttribute;
    item->known = false;
    return item;
}

// Returns a whole subtree, children before their parent, since giveBack empties the list being
// walked. Null stands for a row that was never asked for.
void XMLModel::releaseItem(XMLModelItem* item)
{
    if (!item)
        return;
    for (XMLModelItem* child : item->children)
        releaseItem(child);
    m_store->giveBack(item);
}

// Counts in the XML tree itself, while rowCount goes by the size of the children list; childItem
// uses this number to size that list once for a new item.
int XMLModel::rowsOf(const XMLModelItem* item) const
{
    if (item == m_root)
        return int(m_root->children.size());
    if (item->isAttribute)
        return 0;
    return item->node.attributeCount() + item->node.childCount();
}

// Makes the item of a row at the first request and returns the same one afterwards. With 2
// attributes and 3 child elements, rows 0 and 1 are the attributes and row 2 is child 0.
XMLModelItem* XMLModel::childItem(XMLModelItem* item, int row) const
{
    if (row < 0 || row >= int(item->children.size()) || item->isAttribute)
        return nullptr;
    if (XMLModelItem* existing = item->children[size_t(row)])
        return existing;
    XMLModelItem* made = nullptr;
    if (item == m_root) {
        made = makeItem(m_element, item, row, false);
    } else {
        const int attributes = item->node.attributeCount();
        if (row < attributes) {
            // An attribute has no node of its own: its item holds the element's node and finds the
            // attribute by its row.
            made = makeItem(item->node, item, row, true);
        } else {
            // Rows are mostly asked for in order: the element after the one of the row above is
            // its next sibling, found without counting from the first child.
            const XMLModelItem* above = row > attributes ? item->children[size_t(row - 1)] : nullptr;
            XmlNode child = above && !above->isAttribute ? above->node.nextSibling() : item->node.child(row - attributes);
            if (child.isEmpty())
                return nullptr;
            made = makeItem(child, item, row, false);
        }
    }
    // Sized with null places at once, so that the number of rows is known before one of them is
    // made.
    made->children.resize(size_t(rowsOf(made)), nullptr);
    item->children[size_t(row)] = made;
    return made;
}


// The item's address travels in the index, which is how later calls get back to it. Only column 0
// has children, as Qt's tree views expect.
QModelIndex XMLModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= columnCount(parent) || parent.column() > 0)
        return QModelIndex();
    XMLModelItem* item = childItem(itemOf(parent), row);
    return item ? createIndex(row, column, item) : QModelIndex();
}

QModelIndex XMLModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    XMLModelItem* parentItem = itemOf(index)->parent;
    // Children of the hidden root have no valid parent index, which makes the given element the
    // top row.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    // Relies on the stored row, so insertions and removals must renumber the items behind them.
    return createIndex(parentItem->row, 0, parentItem);
}

int XMLModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    // Goes by the list and not by the XML tree, so nodes added or deleted behind the model's back
    // do not show up as rows.
    const XMLModelItem* item = itemOf(parent);
    return item->isAttribute ? 0 : int(item->children.size());
}

int XMLModel::columnCount(const QModelIndex&) const
{
    return 2;
}

// Fills in the texts from within const calls, hence the cast: they are a cache and do not change
// what the model shows.
const XMLModelItem* XMLModel::lookUp(const XMLModelItem* item) const
{
    auto* known = const_cast<XMLModelItem*>(item);
    if (item->isAttribute) {
        known->rawName = item->node.attributeName(item->row);
        known->rawValue = item->node.attributeValue(item->row);
        known->iconKind = 0;
    } else {
        known->rawName = item->node.name();
        known->rawValue = item->node.text(0);
        // item and known are the same object, so this reads the value set just above. An element
        // with text gets kind 1 and one without gets 2; the kinds index the names in rowIcon.
        known->iconKind = item->rawValue ? 1 : 2;
    }
    known->nameString = m_names->text(item->rawName);
    known->valueString = m_names->text(item->rawValue);
    known->known = true;
    return item;
}

const char* XMLModel::rawText(const XMLModelItem* item, int column) const
{
    const XMLModelItem* known = knownItem(item);
    return column == 0 ? known->rawName : known->rawValue;
}

const QString& XMLModel::rowString(const XMLModelItem* item, int column) const
{
    const XMLModelItem* known = knownItem(item);
    return column == 0 ? known->nameString : known->valueString;
}

// The order of the names must match iconKind: 0 attribute, 1 element with text, 2 element without.
const QVariant& XMLModel::rowIcon(int kind) const
{
    if (!m_iconsLoaded) {
        // Set before the attempt, so the icons are looked up once. One that is not found stays an
        // invalid QVariant, and its row shows none.
        m_iconsLoaded = true;
        if (ZoreduvImpl* impl = ZoreduvImpl::instance()) {
            const char* const names[] = {"xmlAttr", "xmlText", "xmlElem"};
            for (int k = 0; k < 3; ++k) {
                const QIcon icon = impl->iconByName(QLatin1String(names[k]));
                if (!icon.isNull())
                    m_icons[k] = QVariant(icon);
            }
        }
    }
    return m_icons[kind];
}

// A byte array is taken as it stands, so it must already be in the tree's encoding; other values
// are turned into UTF-8.
QByteArray XMLModel::bytesOf(const QVariant& value)
{
    if (value.type() == QVariant::ByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

QVariant XMLModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const XMLModelItem* item = itemOf(index);
    const int column = index.column();
    if (column > 1)
        return QVariant();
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
        // Hands out the address of the text and not a copy, so the receiver may use it only while
        // the node keeps that text. A missing text gives an invalid QVariant, not a null pointer.
        return text ? QVariant::fromValue(static_cast<void*>(const_cast<char*>(text))) : QVariant();
    }
    default:
        return QVariant();
    }
}

bool XMLModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || m_detached)
        return false;
    XMLModelItem* item = itemOf(index);
    if (role == AttributeRole) {
        XMLModelItem* parentItem = item->parent;
        if (!value.toBool() || item->isAttribute || !parentItem || parentItem == m_root)
            return false;
        // The element becomes an attribute of its parent, appended behind the parent's attributes.
        const QByteArray name(item->node.name());
        item->node.deleteNode();
        for (XMLModelItem* child : item->children)
            releaseItem(child);
        item->children.clear();
        item->node = parentItem->node;
        item->isAttribute = true;
        item->forget();
        parentItem->node.addAttribute(name.constData(), "newValue");
        emit dataChanged(index, index);
        return false;
    }
    if (role != Qt::EditRole)
        return false;
    // Must outlive the calls below, which get only a pointer into it.
    const QByteArray bytes = bytesOf(value);
    switch (index.column()) {
    case 1:
        if (item->isAttribute)
            item->node.setAttributeValue(item->row, bytes.constData());
        else
            item->node.setText(bytes.constData());
        item->forget();
        return true;
    case 0:
        if (item->isAttribute)
            item->node.setAttributeName(item->row, bytes.constData());
        else
            item->node.setName(bytes.constData());
        item->forget();
        emit dataChanged(index, index);
        return true;
    default:
        return false;
    }
}

QVariant XMLModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Wert");
    default:
        return QVariant();
    }
}

// Renumbers the items already made from the given place on; null places need nothing, as childItem
// gives them their row when they are made.
void XMLModel::shiftRows(XMLModelItem* item, int from, int delta)
{
    for (size_t i = size_t(std::max(from, 0)); i < item->children.size(); ++i) {
        if (XMLModelItem* child = item->children[i])
            child->row += delta;
    }
}

bool XMLModel::insertRows(int row, int count, const QModelIndex& parent)
{
    XMLModelItem* parentItem = itemOf(parent);
    // The top row stands alone: the tree above it is not the model's.
    if (m_detached || count <= 0 || parentItem == m_root || parentItem->isAttribute)
        return false;
    if (row < 0 || row > int(parentItem->children.size()))
        return false;
    const int attributes = parentItem->node.attributeCount();
    // Elements cannot stand among the attribute rows: they go right behind them.
    const int first = std::max(row, attributes);
    beginInsertRows(parent, first, first + count - 1);
    parentItem->children.insert(parentItem->children.begin() + first, size_t(count), nullptr);
    for (int k = 0; k < count; ++k) {
        // The child position leaves out the attribute rows: with 2 attributes, an insertion asked
        // for at row 0 moves to row 2 and becomes child 0.
        const XmlNode added = parentItem->node.addChild("newElement", first - attributes + k);
        parentItem->children[size_t(first + k)] = makeItem(added, parentItem, first + k, false);
    }
    // Starts behind the new items, which already carry their final rows; only the old ones pushed
    // back are raised by count.
    shiftRows(parentItem, first + count, count);
    endInsertRows();
    return true;
}

bool XMLModel::removeRows(int row, int count, const QModelIndex& parent)
{
    XMLModelItem* parentItem = itemOf(parent);
    if (m_detached || count <= 0 || parentItem == m_root || parentItem->isAttribute)
        return false;
    if (row < 0 || row + count > int(parentItem->children.size()))
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // Runs from the last row to the first, so that a deletion does not move the rows still to be
    // deleted. Removing rows 1 and 2 of an element with 2 attributes deletes child 0 first and
    // then attribute 1.
    for (int r = row + count - 1; r >= row; --r) {
        // Counted anew each time, since deleting an attribute moves the border between attributes
        // and elements.
        const int attributes = parentItem->node.attributeCount();
        if (r < attributes) {
            parentItem->node.deleteAttribute(r);
        } else {
            XmlNode child = parentItem->node.child(r - attributes);
            child.deleteNode();
        }
        releaseItem(parentItem->children[size_t(r)]);
        parentItem->children.erase(parentItem->children.begin() + r);
    }
    // The items that followed the removed rows now begin at row, but still carry numbers too high
    // by count.
    shiftRows(parentItem, row, -count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags XMLModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Names are not marked editable, so views offer no editor for them, though setData accepts a
    // new name from code.
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}
