/*
 * Adds a third column to the XML tree model for the contents of files embedded in the score. The
 * value of a file attribute is a name that findEntry looks up in the score's embeddedFiles; data
 * then returns the bytes of a rich text or the preview of a picture. setData stores new bytes in
 * the entry found, or appends an entry and writes its name back into the attribute. Reads of
 * columns 0 and 1 are answered by XMLModel's cellData.
 */
#include "scoredoc/ZrdXMLModel.h"

#include "drawobj/DrawObj.h"
#include "drawobj/ZoreduvDrawObj.h"
#include "scoredoc/Score.h"
#include "scoredoc/ScoreFileContainer.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QtMath>

#include <cstring>

namespace {

bool zrdXmlIsFileAttribute(const XMLModelItem* item, bool withHtml)
{
    if (!item->isAttribute)
        return false;
    // Attribute rows come first under their element, so the row number is also the attribute's
    // index.
    const char* name = item->node.attributeName(item->row);
    return name && (std::strcmp(name, "file") == 0 || (withHtml && std::strcmp(name, "fileHtml") == 0));
}

// An attribute's item shares its parent's node, so for such a row this tests the element that
// carries the attribute.
bool zrdXmlElementIs(const XMLModelItem* item, const char* name)
{
    return std::strcmp(item->node.name(), name) == 0;
}

// The preview of a picture in the third column: 64 x 64 device-independent pixels at the
// application's device pixel ratio.
constexpr int zrdXmlPreviewSide = 64;

QVariant zrdXmlPicturePreview(const EmbeddedFile& entry)
{
    ZoreduvDrawObj* picture = entry.owner ? entry.owner->Wrapper() : nullptr;
    // Pixmaps need the application's graphics.
    const auto* app = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
    // The cast also gives null in a program that runs on a plain QCoreApplication, and then there
    // is no preview.
    if (!picture || !app)
        return QVariant();
    // The ratio is rounded up to a whole number of at least 1: at 1.25 the picture is asked for
    // with 2.
    const QPixmap preview = picture->createPixmap(QSize(zrdXmlPreviewSide, zrdXmlPreviewSide),
                                                  qMax(1, qCeil(app->devicePixelRatio())));
    return preview.isNull() ? QVariant() : QVariant(preview);
}

} // namespace

ZrdXMLModel::ZrdXMLModel(const XmlNode& element, Score* score) : XMLModel(element, 3), m_score(score) {}

int ZrdXMLModel::columnCount(const QModelIndex&) const
{
    return 3;
}

// Takes the first match in list order, and within an entry the main name before the HTML name. A
// result of 0 or more implies a score, which is why data reads m_score without a check of its own.
int ZrdXMLModel::findEntry(const XMLModelItem* item, bool& html) const
{
    html = false;
    const char* value = item->node.attributeValue(item->row);
    if (!m_score || !value)
        return -1;
    const QString name = QString::fromUtf8(value);
    for (int i = 0; i < m_score->embeddedFiles.size(); ++i) {
        const EmbeddedFile& entry = m_score->embeddedFiles.at(i);
        // An entry may have just one of its two names; without the test for empty, an attribute
        // with an empty value would match the name it lacks.
        if (!entry.name.isEmpty() && entry.name == name)
            return i;
        if (!entry.htmlName.isEmpty() && entry.htmlName == name) {
            html = true;
            return i;
        }
    }
    return -1;
}

QVariant ZrdXMLModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const XMLModelItem* item = itemOf(index);
    if (index.column() < 2)
        return cellData(item, index.column(), role);
    if (index.column() != 2)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (!zrdXmlElementIs(item, "richText") || !zrdXmlIsFileAttribute(item, true))
            return QVariant();
        bool html = false;
        const int entry = findEntry(item, html);
        if (entry < 0)
            return QVariant();
        const EmbeddedFile& file = m_score->embeddedFiles.at(entry);
        return html ? file.htmlData : file.data;
    }
    if (role == Qt::DecorationRole) {
        // Pictures are found by the file attribute alone; a fileHtml attribute gets no preview.
        if (!(zrdXmlElementIs(item, "metafile") || zrdXmlElementIs(item, "pixmap") || zrdXmlElementIs(item, "svg"))
            || !zrdXmlIsFileAttribute(item, false))
            return QVariant();
        bool html = false;
        const int entry = findEntry(item, html);
        return entry < 0 ? QVariant() : zrdXmlPicturePreview(m_score->embeddedFiles.at(entry));
    }
    return QVariant();
}

bool ZrdXMLModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != 2)
        return XMLModel::setData(index, value, role);
    XMLModelItem* item = itemOf(index);
    // File contents are written only with a score, an attached model and a richText element; the
    // base class answers for the rest.
    if (isDetached() || !m_score || !zrdXmlElementIs(item, "richText"))
        return XMLModel::setData(index, value, role);
    if (zrdXmlIsFileAttribute(item, true)) {
        const QByteArray bytes = bytesOf(value);
        bool html = false;
        const int found = findEntry(item, html);
        if (found >= 0) {
            EmbeddedFile& entry = m_score->embeddedFiles[found];
            (html ? entry.htmlData : entry.data) = bytes;
        } else {
            // A new entry named like every embedded object, for the number after the last entry.
            const bool asHtml = std::strcmp(item->node.attributeName(item->row), "fileHtml") == 0;
            // With three entries in the list, the new one gets number 4.
            const QString name = embeddedObjName(m_score->embeddedFiles.size() + 1,
                                                 asHtml ? QStringLiteral("html") : QStringLiteral("rtf"));
            EmbeddedFile entry;
            if (asHtml) {
                entry.htmlName = name;
                entry.htmlData = bytes;
            } else {
                entry.name = name;
                entry.data = bytes;
            }
            m_score->embeddedFiles.append(entry);
            item->node.setAttributeValue(item->row, name.toUtf8().constData());
            // The row's looked-up value is still the old name; forgetting it makes the next read
            // fetch the new one.
            item->forget();
        }
    }
    emit dataChanged(index, index);
    return true;
}

QVariant ZrdXMLModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Wert");
    case 2:
        return tr("Dateiinhalt");
    default:
        return QVariant();
    }
}

// Columns 0 and 2 are editable in every row; whether a change is taken is decided in setData.
Qt::ItemFlags ZrdXMLModel::flags(const QModelIndex& index) const
{
    // The score's tree is edited in place in the structure editor: names as well as values and file contents.
    if (index.isValid() && (index.column() == 0 || index.column() == 2))
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return XMLModel::flags(index);
}
