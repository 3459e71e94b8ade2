#include "document/XMLModel.h"

#include "core/ZoreduvImpl.h"

#include <QIcon>

#include <algorithm>

XMLModelItem::XMLModelItem(const XmlNode& n, XMLModelItem* p, int r, bool attribute)
    : node(n), parent(p), row(r), isAttribute(attribute)
{
}

XMLModelItem::~XMLModelItem()
{
    for (XMLModelItem* child : children)
        delete child;
}

XMLModel::XMLModel(const XmlNode& element)
    : QAbstractItemModel(nullptr), m_element(element), m_root(new XMLModelItem(XmlNode(), nullptr, 0, false))
{
    m_root->children.resize(m_element.isEmpty() ? 0 : 1, nullptr);
}

XMLModel::~XMLModel()
{
    delete m_root;
}

int XMLModel::rowsOf(const XMLModelItem* item) const
{
    if (item == m_root)
        return int(m_root->children.size());
    if (item->isAttribute)
        return 0;
    return item->node.attributeCount() + item->node.childCount();
}

XMLModelItem* XMLModel::childItem(XMLModelItem* item, int row) const
{
    if (row < 0 || row >= int(item->children.size()) || item->isAttribute)
        return nullptr;
    if (XMLModelItem* existing = item->children[size_t(row)])
        return existing;
    XMLModelItem* made = nullptr;
    if (item == m_root) {
        made = new XMLModelItem(m_element, item, row, false);
    } else {
        const int attributes = item->node.attributeCount();
        if (row < attributes) {
            made = new XMLModelItem(item->node, item, row, true);
        } else {
            const XmlNode child = item->node.child(row - attributes);
            if (child.isEmpty())
                return nullptr;
            made = new XMLModelItem(child, item, row, false);
        }
    }
    made->children.resize(size_t(rowsOf(made)), nullptr);
    item->children[size_t(row)] = made;
    return made;
}

XMLModelItem* XMLModel::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<XMLModelItem*>(index.internalPointer()) : m_root;
}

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

const char* XMLModel::rawText(const XMLModelItem* item, int column) const
{
    if (item->isAttribute)
        return column == 0 ? item->node.attributeName(item->row) : item->node.attributeValue(item->row);
    return column == 0 ? item->node.name() : textOf(item);
}

const QString& XMLModel::rowString(const XMLModelItem* item, int column) const
{
    if (!item->stringsKnown) {
        auto* known = const_cast<XMLModelItem*>(item);
        known->nameString = QString::fromUtf8(rawText(item, 0));
        known->valueString = QString::fromUtf8(rawText(item, 1));
        known->stringsKnown = true;
    }
    return column == 0 ? item->nameString : item->valueString;
}

const char* XMLModel::textOf(const XMLModelItem* item)
{
    if (!item->textKnown) {
        auto* known = const_cast<XMLModelItem*>(item);
        known->text = item->node.text(0);
        known->textKnown = true;
    }
    return item->text;
}

QIcon XMLModel::rowIcon(int kind) const
{
    if (!m_iconsLoaded) {
        m_iconsLoaded = true;
        if (ZoreduvImpl* impl = ZoreduvImpl::instance()) {
            m_icons[0] = impl->iconByName(QStringLiteral("xmlAttr"));
            m_icons[1] = impl->iconByName(QStringLiteral("xmlText"));
            m_icons[2] = impl->iconByName(QStringLiteral("xmlElem"));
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
    case Qt::DecorationRole: {
        if (column != 0)
            return QVariant();
        const QIcon icon = rowIcon(item->isAttribute ? 0 : (textOf(item) ? 1 : 2));
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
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
            delete child;
        item->children.clear();
        item->node = parentItem->node;
        item->isAttribute = true;
        item->textKnown = false;
        item->stringsKnown = false;
        parentItem->node.addAttribute(name.constData(), "newValue");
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
        item->textKnown = false;
        item->stringsKnown = false;
        return true;
    case 0:
        if (item->isAttribute)
            item->node.setAttributeName(item->row, bytes.constData());
        else
            item->node.setName(bytes.constData());
        item->stringsKnown = false;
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
    const int attributes = parentItem->node.attributeCount();
    // Elements cannot stand among the attribute rows: they go right behind them.
    const int first = std::max(row, attributes);
    beginInsertRows(parent, first, first + count - 1);
    parentItem->children.insert(parentItem->children.begin() + first, size_t(count), nullptr);
    for (int k = 0; k < count; ++k) {
        const XmlNode added = parentItem->node.addChild("newElement", first - attributes + k);
        auto* item = new XMLModelItem(added, parentItem, first + k, false);
        parentItem->children[size_t(first + k)] = item;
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
        const int attributes = parentItem->node.attributeCount();
        if (r < attributes) {
            parentItem->node.deleteAttribute(r);
        } else {
            XmlNode child = parentItem->node.child(r - attributes);
            child.deleteNode();
        }
        delete parentItem->children[size_t(r)];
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
