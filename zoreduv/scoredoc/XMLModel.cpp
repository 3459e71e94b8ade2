#include "scoredoc/XMLModel.h"

#include "base/LibraryContext.h"
#include "scoredoc/XmlModelTexts.h"

#include <QIcon>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

// The model's items, made in blocks: a walk over a large tree makes tens of
// thousands of them, and the model gives them all up together. Items given
// back (removed rows) are made again from a free list.
//
// A model is made anew after every change of its score, and a walk makes all
// its items at once: the store of the last model that went is kept (emptied,
// up to a bound) for the next one, so the next walk finds its items and their
// row lists in memory it already has instead of asking the heap for each.
class XMLModel::ItemStore
{
public:
    // The store kept from the last model, or a new one.
    static std::unique_ptr<ItemStore> make()
    {
        QMutexLocker lock(&spareMutex());
        std::unique_ptr<ItemStore> store = std::move(spare());
        return store ? std::move(store) : std::unique_ptr<ItemStore>(new ItemStore);
    }

    // Empties the store of a model that goes and keeps it for the next model when it is not too large.
    static void keep(std::unique_ptr<ItemStore> store)
    {
        store->clear();
        if (store->m_blocks.size() > MaxKeptBlocks)
            return;
        QMutexLocker lock(&spareMutex());
        if (!spare() || spare()->m_blocks.size() < store->m_blocks.size())
            spare() = std::move(store);
    }

    XMLModelItem* take()
    {
        if (!m_free.empty()) {
            XMLModelItem* item = m_free.back();
            m_free.pop_back();
            return item;
        }
        if (m_used == BlockSize || m_current >= m_blocks.size()) {
            if (m_used == BlockSize)
                ++m_current;
            if (m_current >= m_blocks.size())
                m_blocks.emplace_back(new XMLModelItem[BlockSize]);
            m_used = 0;
        }
        return &m_blocks[m_current][m_used++];
    }

    // Leaves the item empty for its next use; its row list keeps its room.
    static void reset(XMLModelItem* item)
    {
        item->node = XmlNode();
        item->children.clear();
        item->parent = nullptr;
        item->forget();
        item->nameString = QString();
        item->valueString = QString();
    }

    void giveBack(XMLModelItem* item)
    {
        reset(item);
        m_free.push_back(item);
    }

private:
    static constexpr size_t BlockSize = 512;
    // The largest store kept for the next model: some 130000 rows.
    static constexpr size_t MaxKeptBlocks = 256;

    static QMutex& spareMutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static std::unique_ptr<ItemStore>& spare()
    {
        static auto* kept = new std::unique_ptr<ItemStore>;   // lives as long as the program
        return *kept;
    }

    // Resets every item made so far.
    void clear()
    {
        for (size_t b = 0; b < m_blocks.size() && b <= m_current; ++b) {
            const size_t used = b < m_current ? BlockSize : m_used;
            for (size_t i = 0; i < used; ++i)
                reset(&m_blocks[b][i]);
        }
        m_free.clear();
        m_current = 0;
        m_used = 0;
    }

    std::vector<std::unique_ptr<XMLModelItem[]>> m_blocks;
    std::vector<XMLModelItem*> m_free;
    size_t m_current = 0;   // the block items are taken from
    size_t m_used = 0;      // items taken from it
};

XMLModel::XMLModel(const XmlNode& element) : XMLModel(element, 2) {}

XMLModel::XMLModel(const XmlNode& element, int columns)
    : QAbstractItemModel(nullptr), m_element(element), m_columns(columns), m_store(ItemStore::make())
{
    m_root = m_store->take();
    m_root->children.resize(m_element.isEmpty() ? 0 : 1, nullptr);
}

XMLModel::~XMLModel()
{
    ItemStore::keep(std::move(m_store));
}

XMLModelItem* XMLModel::makeItem(const XmlNode& node, XMLModelItem* parent, int row, bool isAttribute) const
{
    XMLModelItem* item = m_store->take();
    item->node = node;
    item->parent = parent;
    item->row = row;
    item->isAttribute = isAttribute;
    item->attributes = 0;
    item->forget();
    return item;
}

void XMLModel::releaseItem(XMLModelItem* item)
{
    if (!item)
        return;
    for (XMLModelItem* child : item->children)
        releaseItem(child);
    m_store->giveBack(item);
}

XMLModelItem* XMLModel::makeElementItem(const XmlNode& element, XMLModelItem* parent, int row) const
{
    XMLModelItem* made = makeItem(element, parent, row, false);
    made->attributes = element.attributeCount();
    const char* text = nullptr;
    const int children = element.childCountAndFirstText(&text);
    made->children.resize(size_t(made->attributes + children), nullptr);
    made->rawName = element.name();
    made->rawValue = text;
    made->rawKnown = true;
    return made;
}

void XMLModel::makeRows(XMLModelItem* item) const
{
    if (item == m_root) {
        if (!item->children.empty() && !item->children[0])
            item->children[0] = makeElementItem(m_element, item, 0);
        return;
    }
    std::vector<XMLModelItem*>& rows = item->children;
    const int attributes = item->attributes;
    if (attributes > 0) {
        constexpr int Known = 32;   // the names and values of more attributes are looked up per row
        const char* names[Known];
        const char* values[Known];
        item->node.attributeTexts(names, values, Known);
        for (int a = 0; a < attributes && a < int(rows.size()); ++a) {
            if (rows[size_t(a)])
                continue;
            XMLModelItem* made = makeItem(item->node, item, a, true);
            if (a < Known) {
                made->rawName = names[a];
                made->rawValue = values[a];
                made->rawKnown = true;
            }
            rows[size_t(a)] = made;
        }
    }
    // Row attributes + k is the k-th child element.
    int row = attributes;
    for (XmlNode child = item->node.firstChild(); !child.isEmpty() && row < int(rows.size());
         child = child.nextSibling(), ++row) {
        if (!rows[size_t(row)])
            rows[size_t(row)] = makeElementItem(child, item, row);
    }
}

XMLModelItem* XMLModel::childItem(XMLModelItem* item, int row) const
{
    if (row < 0 || row >= int(item->children.size()) || item->isAttribute)
        return nullptr;
    if (XMLModelItem* existing = item->children[size_t(row)])
        return existing;
    // The rows of an item are made together: a view or a reader asks for them all, and one pass over
    // the element finds each attribute and child without counting from the first one.
    makeRows(item);
    return item->children[size_t(row)];
}

QModelIndex XMLModel::index(int row, int column, const QModelIndex& parent) const
{
    if (uint(column) >= uint(m_columns) || parent.column() > 0)
        return QModelIndex();
    XMLModelItem* item = itemOf(parent);
    // A row asked for before is found in its slot (attribute rows have none).
    if (uint(row) < item->children.size()) {
        if (XMLModelItem* existing = item->children[size_t(row)])
            return createIndex(row, column, existing);
    }
    XMLModelItem* made = childItem(item, row);
    return made ? createIndex(row, column, made) : QModelIndex();
}

QModelIndex XMLModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    XMLModelItem* parentItem = itemOf(index)->parent;
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row, 0, parentItem);
}

int XMLModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const XMLModelItem* item = itemOf(parent);
    return item->isAttribute ? 0 : int(item->children.size());
}

int XMLModel::columnCount(const QModelIndex&) const
{
    return 2;
}

const XMLModelItem* XMLModel::lookUp(const XMLModelItem* item) const
{
    auto* known = const_cast<XMLModelItem*>(item);
    if (item->isAttribute) {
        if (!item->rawKnown) {
            known->rawName = item->node.attributeName(item->row);
            known->rawValue = item->node.attributeValue(item->row);
            known->rawKnown = true;
        }
        known->iconKind = 0;
    } else {
        if (!item->rawKnown) {
            known->rawName = item->node.name();
            known->rawValue = item->node.text(0);
            known->rawKnown = true;
        }
        known->iconKind = item->rawValue ? 1 : 2;
    }
    XmlModelTexts::decode(item->rawName, item->rawValue, known->nameString, known->valueString);
    known->known = true;
    return item;
}

const QVariant& XMLModel::loadIcon(int kind) const
{
    if (!m_iconsLoaded) {
        m_iconsLoaded = true;
        if (LibraryContext* impl = LibraryContext::instance()) {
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

QByteArray XMLModel::bytesOf(const QVariant& value)
{
    if (value.type() == QVariant::ByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

QVariant XMLModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() > 1)
        return QVariant();
    return cellData(itemOf(index), index.column(), role);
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
        ++parentItem->attributes;
        emit dataChanged(index, index);
        return false;
    }
    if (role != Qt::EditRole)
        return false;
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
    const int attributes = parentItem->attributes;
    // Elements cannot stand among the attribute rows: they go right behind them.
    const int first = std::max(row, attributes);
    beginInsertRows(parent, first, first + count - 1);
    parentItem->children.insert(parentItem->children.begin() + first, size_t(count), nullptr);
    for (int k = 0; k < count; ++k) {
        const XmlNode added = parentItem->node.addChild("newElement", first - attributes + k);
        parentItem->children[size_t(first + k)] = makeItem(added, parentItem, first + k, false);
    }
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
    for (int r = row + count - 1; r >= row; --r) {
        if (r < parentItem->attributes) {
            parentItem->node.deleteAttribute(r);
            --parentItem->attributes;
        } else {
            XmlNode child = parentItem->node.child(r - parentItem->attributes);
            child.deleteNode();
        }
        releaseItem(parentItem->children[size_t(r)]);
        parentItem->children.erase(parentItem->children.begin() + r);
    }
    shiftRows(parentItem, row, -count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags XMLModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}
