#pragma once

#include "scoreedit/TSelection.h"
#include "view/XmlSchemaWalk.h"
#include "zoreduv_global.h"

#include <QDialog>
#include <QModelIndex>

#include <memory>

class QContextMenuEvent;
class ZrdXMLModel;

namespace Ui {
class XMLEdit;
}

// The score's XML tree in a tree view, editable in place, with a context menu
// whose insertions follow the score format's schema. The dialog edits the
// model's tree directly; the caller turns the tree back into score content
// (or throws the edits away) when the dialog closes.
class ZOREDUV_EXPORT XMLEdit : public QDialog
{
    Q_OBJECT

public:
    // The schema compiled into the library.
    static const char* const SchemaResource;

    XMLEdit(QWidget* parent, ZrdXMLModel* model, const TSelection& selection, bool readOnly,
            const QString& tip);
    ~XMLEdit() override;

    bool isReadOnly() const { return m_readOnly; }
    // Whether the loaded schema is the score format's.
    bool isSchemaValid() const { return m_schemaValid; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void on_btnCopyToClipboard_clicked();

private:
    void loadSchema();
    void selectSelection(const TSelection& selection);
    // The first child row of parent whose name is name; invalid when there is none.
    QModelIndex childNamed(const QModelIndex& parent, const QString& name) const;
    void insertElement(const QModelIndex& row, const QString& name, const QStringList& order, int attributeRows);

    std::unique_ptr<Ui::XMLEdit> ui;
    XmlNode m_schemaRoot;
    bool m_readOnly = false;
    bool m_schemaValid = false;
    ZrdXMLModel* m_model;   // not owned
};
