/*
 * Shows the editor's undo steps as rows and moves the document to the state the user picks. The
 * list slot and the two arrow slots all end in goToIndex, which sets the editor's index, restores
 * the selection and then updates rows and buttons. State s sits in row m_count - s, so with 5
 * steps state 5 is row 0 and state 0 is row 5. m_count is read once in the constructor, so this
 * mapping holds only as long as the number of steps stays the same.
 */
#include "dialogs/OpProtocolDlg.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogSel.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

OpProtocolDlg::OpProtocolDlg(RecogDoc* doc, QWidget* parent)
    : QDialog(parent)
    , m_doc(doc)
{
    setupUi();
    buUndo->setToolTip(tr("1 Schritt rückgängig"));
    buRedo->setToolTip(tr("1 Schritt wiederherstellen"));
    // Without a Gui or an icon manager the icons set in setupUi stay in place.
    if (Gui* gui = Gui::instance(); gui && gui->iconManager()) {
        buUndo->setIcon(gui->iconManager()->icon(QStringLiteral("undo")));
        buRedo->setIcon(gui->iconManager()->icon(QStringLiteral("redo")));
    }
    setContextHelpButton(this);
    const QSize hint = sizeHint();
    resize(int(hint.width() * 1.2), int(hint.height() * 1.5));

    RecogEditor* editor = m_doc ? m_doc->editor() : nullptr;
    const QStringList texts = editor ? editor->stepTexts() : QStringList();
    m_count = texts.size();
    const int current = editor ? editor->index() : 0;
    listOps->setSelectionMode(QAbstractItemView::NoSelection);
    // setupUi has already connected the row slot, so a change of the current row during filling
    // would reach goToIndex and move the document.
    const bool blocked = listOps->blockSignals(true);
    for (int i = m_count - 1; i >= 0; --i) {
        QString text = texts.at(i);
        // Text i belongs to the step that leads to state i + 1. With 5 steps and the editor at 3,
        // i = 4 gets the first mark and i = 2 the second. When the editor is at the newest state,
        // the first mark wins.
        if (i + 1 == m_count)
            text += tr(" [Neuester Stand]");
        else if (i + 1 == current)
            text += tr(" [Stand vor Dialog]");
        listOps->addItem(text);
    }
    // State 0 has no step text, so it gets this extra row at index m_count. It is there even when
    // the history is empty.
    listOps->addItem(tr("[Ältester Stand]"));
    listOps->blockSignals(blocked);
    refresh();
    updateButtons();
}

OpProtocolDlg::~OpProtocolDlg() = default;

void OpProtocolDlg::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OpProtocolDlg"));
    resize(338, 456);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    verticalLayout->addWidget(label);
    listOps = new QListWidget(this);
    listOps->setObjectName(QStringLiteral("listOps"));
    verticalLayout->addWidget(listOps);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    buUndo = new QToolButton(this);
    buUndo->setObjectName(QStringLiteral("buUndo"));
    buUndo->setIcon(QIcon(QStringLiteral(":/gui/icons/undo.svg")));
    horizontalLayout->addWidget(buUndo);
    buRedo = new QToolButton(this);
    buRedo->setObjectName(QStringLiteral("buRedo"));
    buRedo->setIcon(QIcon(QStringLiteral(":/gui/icons/redo.svg")));
    horizontalLayout->addWidget(buRedo);
    horizontalSpacer = new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    buClose = new QPushButton(this);
    buClose->setObjectName(QStringLiteral("buClose"));
    buClose->setDefault(true);
    horizontalLayout->addWidget(buClose);
    verticalLayout->addLayout(horizontalLayout);

    retranslateUi();
    connect(buClose, &QPushButton::clicked, this, &QDialog::reject);
    // Links the on_object_signal slots by object name, so it has to run after the widgets are
    // named. Renaming listOps, buUndo or buRedo would cut off its slot.
    QMetaObject::connectSlotsByName(this);
}

void OpProtocolDlg::retranslateUi()
{
    setWindowTitle(tr("Bearbeitungsprotokoll"));
    label->setText(tr("Klicken Sie auf den Schritt, bis zu dem Sie die Bearbeitung rückgängig machen oder "
                      "wiederherstellen möchten."));
    buUndo->setText(tr("..."));
    buRedo->setText(tr("..."));
    buClose->setText(tr("Schließen"));
}

const QColor& OpProtocolDlg::doneColor()
{
    static const QColor color(QStringLiteral("#c8ffc8"));
    return color;
}

const QColor& OpProtocolDlg::undoneColor()
{
    static const QColor color(QStringLiteral("#ffc8c8"));
    return color;
}

void OpProtocolDlg::updateButtons()
{
    const int current = m_doc && m_doc->editor() ? m_doc->editor()->index() : 0;
    // The arrow slots add or subtract 1 without looking at the range; these enabled states keep
    // them within 0 and m_count.
    buUndo->setEnabled(current > 0);
    buRedo->setEnabled(current < m_count);
}

void OpProtocolDlg::refresh()
{
    const int current = m_doc && m_doc->editor() ? m_doc->editor()->index() : 0;
    // i is a state, not a row. With 5 steps and current 3, states 0 to 3 in rows 5 to 2 get the
    // done colour, and rows 1 and 0 the undone colour.
    for (int i = 0; i <= m_count; ++i) {
        if (QListWidgetItem* item = listOps->item(m_count - i))
            item->setBackground(i <= current ? doneColor() : undoneColor());
    }
    // The row follows the editor here, so its change must not come back through the slot as a
    // user's choice.
    const bool blocked = listOps->blockSignals(true);
    listOps->setCurrentRow(m_count - current);
    listOps->blockSignals(blocked);
}

void OpProtocolDlg::goToIndex(int state)
{
    RecogEditor* editor = m_doc ? m_doc->editor() : nullptr;
    if (!editor || state == editor->index())
        return;
    // setIndex receives sel and restoreSelection uses it afterwards. The refresh comes last
    // because it reads the editor's new index.
    RecogSel sel;
    editor->setIndex(state, &sel);
    RecogView::restoreSelection(m_doc, sel);
    refresh();
    updateButtons();
}

void OpProtocolDlg::on_buUndo_clicked()
{
    if (m_doc && m_doc->editor())
        goToIndex(m_doc->editor()->index() - 1);
}

void OpProtocolDlg::on_buRedo_clicked()
{
    if (m_doc && m_doc->editor())
        goToIndex(m_doc->editor()->index() + 1);
}

void OpProtocolDlg::on_listOps_currentRowChanged(int row)
{
    // QListWidget reports -1 when there is no current row; the formula below would turn that into
    // state m_count + 1.
    if (row < 0)
        return;
    goToIndex(m_count - row);
}
