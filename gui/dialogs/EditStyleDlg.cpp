/*
 * Builds a dialog with two text pages, index 0 editable and index 1 read-only, which the owner
 * fills and reads by index. The apply button only emits si_apply, so applying the text is up to
 * whoever listens.
 */
#include "dialogs/EditStyleDlg.h"

#include "tools/GuiTools.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

EditStyleDlg::EditStyleDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EditStyleDlg"));
    setWindowTitle(tr("StyleSheet bearbeiten"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* label = new QLabel(tr("StyleSheet:"), this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabStyle"));
    layout->addWidget(m_tabs);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addStretch(1);
    auto* apply = new QPushButton(tr("&Anwenden"), this);
    apply->setObjectName(QStringLiteral("buApply"));
    row->addWidget(apply);
    layout->addLayout(row);

    const QString titles[2] = {tr("Ungefiltert"), tr("Gefiltert")};
    for (int i = 0; i < 2; ++i) {
        auto* edit = new QPlainTextEdit(this);
        edit->setStyleSheet(QStringLiteral("font-family: 'Courier New'; font-size: 10pt"));
        // Read-only blocks the user's typing, not setPlainText, so setText() can still fill this
        // page. The grey text sets it apart.
        if (i == 1) {
            edit->setReadOnly(true);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Text, QColor(128, 128, 128));
            edit->setPalette(palette);
        }
        m_edits[i] = edit;
        m_tabs->addTab(edit, titles[i]);
    }
    // Signal to signal: the click is passed on without the text, which the receiver gets through
    // text(). The dialog stays open.
    connect(apply, &QPushButton::clicked, this, &EditStyleDlg::si_apply);
    setContextHelpButton(this);
    resize(800, 600);
}

EditStyleDlg::~EditStyleDlg() = default;

void EditStyleDlg::setText(int index, const QString& text)
{
    // Other indexes are ignored here, and text() answers them with an empty string.
    if (index >= 0 && index < 2)
        m_edits[index]->setPlainText(text);
}

QString EditStyleDlg::text(int index) const
{
    return index >= 0 && index < 2 ? m_edits[index]->toPlainText() : QString();
}
