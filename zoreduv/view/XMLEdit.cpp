/*
 * Shows a score's XML tree in a dialog and changes the model's rows in place or through a context
 * menu filled from the score schema. The constructor sets the model, loads the schema and moves
 * the tree to the row of the given selection. Each context menu event then asks an XmlSchemaWalk
 * on the stored schema root what the current row and its parent may hold, and turns the chosen
 * entry into changes of the model. Column 0 holds a row's name, column 1 its value, and attribute
 * rows are taken to stand before element rows.
 */
#include "view/XMLEdit.h"

#include "scoredoc/ZrdXMLModel.h"
#include "ui_XMLEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDebug>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include <cstring>

namespace {

// The score XML namespace without its version.
const char kXmlEditScoreNamespace[] = "https://www.ondivo.org/ZrdXML/";

// What a context-menu entry does.
enum XmlEditActionKind { XmlEditDelete, XmlEditText, XmlEditAttribute, XmlEditElement, XmlEditAbove, XmlEditBelow };

// An entry of the menu; chosen records it when it is triggered (also from a submenu).
QAction* xmlEditAddAction(QMenu* menu, const QAction** chosen, const QString& text, int kind,
                          const QString& name = QString(), const QString& value = QString())
{
    QAction* action = menu->addAction(text);
    action->setData(QVariantList{kind, name, value});
    // chosen points at a local variable of the caller, so the menu must not be used after that
    // variable is gone. With the menu as context object, the connection ends when the menu does.
    QObject::connect(action, &QAction::triggered, menu, [chosen, action]() { *chosen = action; });
    return action;
}

} // namespace

const char* const XMLEdit::SchemaResource = ":/zoreduv/schema/ZrdXML-5.2.0.xsd";

XMLEdit::XMLEdit(QWidget* parent, ZrdXMLModel* model, const TSelection& selection, bool readOnly,
                 const QString& tip)
    : QDialog(parent), ui(new Ui::XMLEdit), m_readOnly(readOnly), m_model(model)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->treeView->header()->setStretchLastSection(false);
    ui->treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->treeView->setModel(model);

    loadSchema();

    if (m_readOnly) {
        // This stops editing in the tree only; contextMenuEvent tests m_readOnly itself, since its
        // changes go straight to the model.
        ui->treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QPushButton* ok = ui->buttonBox->button(QDialogButtonBox::Ok);
        for (QWidget* button : {static_cast<QWidget*>(ok), static_cast<QWidget*>(ui->btnCopyToClipboard)}) {
            if (!button)
                continue;
            button->setEnabled(false);
            button->setToolTip(tip);
        }
    }
    // Has to follow setModel: the current index it sets belongs to the model the view shows.
    selectSelection(selection);
}

XMLEdit::~XMLEdit() = default;

// An unreadable resource is parsed as empty text and ends as an invalid schema, which is logged
// but does not stop the dialog. The schema element may be the parsed node itself or a child of it.
void XMLEdit::loadSchema()
{
    QFile file(QString::fromLatin1(SchemaResource));
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const XmlNode parsed = XmlNode::parseString(text);
    m_schemaRoot = parsed;
    if (!parsed.isEmpty() && std::strcmp(parsed.name(), "xsd:schema") != 0)
        m_schemaRoot = parsed.firstChild("xsd:schema");
    const char* ns = m_schemaRoot.getAttribute("xmlns");
    // Only the start of the default namespace is compared, so a schema of another version passes
    // too, while one without xmlns fails.
    m_schemaValid = !m_schemaRoot.isEmpty() && ns && QByteArray(ns).startsWith(kXmlEditScoreNamespace);
    if (!m_schemaValid)
        qDebug() << "schema is invalid";
}

QModelIndex XMLEdit::childNamed(const QModelIndex& parent, const QString& name) const
{
    if (!parent.isValid())
        return QModelIndex();
    const int rows = m_model->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = m_model->index(r, 0, parent);
        if (m_model->data(child, Qt::DisplayRole).toString() == name)
            return child;
    }
    return QModelIndex();
}

// Walks down from the top row, taking two levels per step: the list row by its name, then the
// entry by its index. With system 1 and stave 0 it goes to "systems", its row 1, then "staves",
// its row 0, and so on. A missing list or a negative index ends the walk before the tree is
// touched, so the view keeps its current row.
void XMLEdit::selectSelection(const TSelection& selection)
{
    if (!m_model)
        return;
    const TPos& pos = selection.cursor;
    QModelIndex row = m_model->index(0, 0);
    const struct {
        const char* name;
        int index;
    } path[] = {{"systems", pos.system}, {"staves", pos.stave}, {"voices", pos.voice}, {"noteObjects", pos.object}};
    for (const auto& step : path) {
        const QModelIndex list = childNamed(row, QString::fromLatin1(step.name));
        row = list.isValid() && step.index >= 0 ? m_model->index(step.index, 0, list) : QModelIndex();
        if (!row.isValid())
            return;
    }
    QTreeView* tree = ui->treeView;
    tree->setCurrentIndex(row);
    tree->scrollTo(row, QAbstractItemView::PositionAtCenter);
    tree->expand(row);
    if (!selection.lyricsMode)
        return;
    // In lyrics mode the note object is already selected and expanded; the verse row replaces it
    // as current only if it exists.
    const QModelIndex lyric = childNamed(row, QStringLiteral("lyric"));
    if (!lyric.isValid())
        return;
    const QModelIndex verse = m_model->index(selection.verse, 0, lyric);
    if (!verse.isValid())
        return;
    tree->setCurrentIndex(verse);
    tree->scrollTo(verse, QAbstractItemView::PositionAtCenter);
}

void XMLEdit::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex current = ui->treeView->currentIndex();
    // The name column must be current, because its index serves below as the parent of the child
    // rows.
    if (m_readOnly || !m_model || !current.isValid() || current.column() != 0)
        return;
    const XmlSchemaWalk walk(m_schemaRoot);
    const QModelIndex parentRow = current.parent();
    const QString name = m_model->data(current, Qt::DisplayRole).toString();
    const QString parentName =
        parentRow.isValid() ? m_model->data(parentRow, Qt::DisplayRole).toString() : QString();

    QString valueType;
    const XmlNode declaration = walk.declaration(name, parentRow.isValid() ? parentName : QStringLiteral("score"));
    const XmlNode type = walk.complexType(declaration, &valueType);
    const XmlNode parentDeclaration = walk.enclosingDeclaration(declaration, parentName);
    const XmlNode parentType = walk.complexType(parentDeclaration);
    // The siblings come from what the parent's type may hold, the child elements from the row's
    // own type.
    const QStringList siblings = walk.contentNames(parentType);
    const int siblingMultiplicity = walk.contentMultiplicity(parentType);
    const QStringList order = walk.contentNames(type);
    // elements loses the names that are already present, while order keeps the full schema
    // sequence that insertElement needs for ranking.
    QStringList elements = order;
    const int ownMultiplicity = walk.contentMultiplicity(type);
    QVector<XmlSchemaWalk::Attribute> attributes = walk.attributes(type);

    const bool isAttribute = m_model->data(current, XMLModel::AttributeRole).toBool();
    const int rows = m_model->rowCount(current);
    int attributeRows = 0;
    // Stops at the first row that is not an attribute, so attributeRows ends both as the number of
    // leading attributes and as the index of the first element row. With two attributes and three
    // elements it is 2.
    for (; attributeRows < rows; ++attributeRows) {
        const QModelIndex child = m_model->index(attributeRows, 0, current);
        if (!m_model->data(child, XMLModel::AttributeRole).toBool())
            break;
        const QString present = m_model->data(child, Qt::DisplayRole).toString();
        // Runs backwards so that a removal does not shift entries still to be looked at.
        for (int a = attributes.size() - 1; a >= 0; --a) {
            if (attributes.at(a).first == present)
                attributes.remove(a);
        }
    }
    // With multiplicity 1 an element that is present cannot be offered again: from a, b and c with
    // b present, a and c remain. Otherwise repeats are allowed and the list stays whole.
    if (ownMultiplicity == 1) {
        for (int r = attributeRows; r < rows; ++r)
            elements.removeAll(m_model->data(m_model->index(r, 0, current), Qt::DisplayRole).toString());
    }

    QMenu menu(this);
    const QAction* chosen = nullptr;
    xmlEditAddAction(&menu, &chosen, tr("Löschen"), XmlEditDelete);
    if (!isAttribute) {
        QMenu* attributeMenu = menu.addMenu(tr("Attribut einsetzen"));
        for (const XmlSchemaWalk::Attribute& attribute : qAsConst(attributes))
            xmlEditAddAction(attributeMenu, &chosen, attribute.first, XmlEditAttribute, attribute.first, attribute.second);
        QMenu* elementMenu = menu.addMenu(tr("Element einsetzen"));
        for (const QString& element : qAsConst(elements))
            xmlEditAddAction(elementMenu, &chosen, element, XmlEditElement, element);
        // Siblings are offered when the parent's content may repeat, which is 0 (no limit) or a
        // value above 1.
        if (siblingMultiplicity != 1) {
            QMenu* above = menu.addMenu(tr("Geschwister-Element oberhalb einsetzen"));
            for (const QString& sibling : siblings)
                xmlEditAddAction(above, &chosen, sibling, XmlEditAbove, sibling);
            QMenu* below = menu.addMenu(tr("Geschwister-Element unterhalb einsetzen"));
            for (const QString& sibling : siblings)
                xmlEditAddAction(below, &chosen, sibling, XmlEditBelow, sibling);
        }
        if (valueType == QLatin1String("xsd:string"))
            xmlEditAddAction(&menu, &chosen, tr("Text einsetzen"), XmlEditText);
    }

    // A null result from exec leaves chosen as the triggered signal recorded it; if that is null
    // too, nothing was picked.
    if (QAction* picked = menu.exec(event->globalPos()))
        chosen = picked;
    if (!chosen)
        return;
    const QVariantList data = chosen->data().toList();
    // Entries made by xmlEditAddAction carry kind, name and value; an action without this data,
    // such as a submenu's title, is ignored here.
    if (data.size() != 3)
        return;
    const QString chosenName = data.at(1).toString();
    switch (data.at(0).toInt()) {
    case XmlEditDelete:
        m_model->removeRows(current.row(), 1, parentRow);
        break;
    case XmlEditText:
        m_model->setData(m_model->index(current.row(), 1, parentRow), QStringLiteral("newText"), Qt::EditRole);
        break;
    case XmlEditAttribute:
        // The new row goes behind the last attribute and ahead of the first element, which keeps
        // the order that the counting loop above relies on.
        if (m_model->insertRows(attributeRows, 1, current)) {
            const QModelIndex added = m_model->index(attributeRows, 0, current);
            m_model->setData(added, true, XMLModel::AttributeRole);
            m_model->setData(m_model->index(attributeRows, 0, current), chosenName, Qt::EditRole);
            m_model->setData(m_model->index(attributeRows, 1, current), data.at(2).toString(), Qt::EditRole);
        }
        break;
    case XmlEditElement:
        insertElement(current, chosenName, order, attributeRows);
        break;
    case XmlEditAbove:
    case XmlEditBelow: {
        // Inserting at the current row pushes that row down, so for row 3 "above" gives 3 and
        // "below" gives 4. The place is the user's choice and is not checked against the schema
        // order.
        const int at = current.row() + (data.at(0).toInt() == XmlEditBelow ? 1 : 0);
        if (m_model->insertRows(at, 1, parentRow))
            m_model->setData(m_model->index(at, 0, parentRow), chosenName, Qt::EditRole);
        break;
    }
    default:
        break;
    }
}

// Puts the new element before the first element row whose schema rank is equal or higher, or at
// the end if there is none. With the order a, b, c, one attribute row and the rows a and c behind
// it, b has rank 1: row 1 (a, rank 0) is passed, row 2 (c, rank 2) stops the search, and b goes in
// at 2. Rows with names outside the order have rank -1 and are passed over.
void XMLEdit::insertElement(const QModelIndex& row, const QString& name, const QStringList& order, int attributeRows)
{
    const int rank = order.indexOf(name);
    const int rows = m_model->rowCount(row);
    int at = rows;
    for (int r = attributeRows; r < rows; ++r) {
        const QString childName = m_model->data(m_model->index(r, 0, row), Qt::DisplayRole).toString();
        if (order.indexOf(childName) >= rank) {
            at = r;
            break;
        }
    }
    if (m_model->insertRows(at, 1, row))
        m_model->setData(m_model->index(at, 0, row), name, Qt::EditRole);
}

void XMLEdit::on_btnCopyToClipboard_clicked()
{
    if (!m_model)
        return;
    // Takes the node of the top row, so the whole tree is copied whatever row is current.
    const XMLModelItem* top = m_model->itemOf(m_model->index(0, 0));
    if (!top || top->node.isEmpty())
        return;
    QApplication::clipboard()->setText(QString::fromUtf8(top->node.toByteArray(true)));
}
