/*
 * Derives the preferred size from the editor's own hint, or 100 by 100 while no editor is set; an
 * editor that is not a template editor reports its normal hint even when folded.
 */
#include "panels/VoiceEditorWidget.h"

#include "records/ZezererTemplateEditor.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QScrollBar>

#include <cmath>

VoiceEditorWidget::VoiceEditorWidget(QWidget* parent)
    : QStackedWidget(parent)
{
}

QSize VoiceEditorWidget::sizeHint() const
{
    if (!editor)
        return QSize(100, 100);
    QSize size;
    if (expanded || !editor->inherits("Zezerer::systemTemplateEditor"))
        size = editor->sizeHint();
    else
        size = static_cast<Zezerer::systemTemplateEditor*>(editor)->collapsedSizeHint();
    size.rwidth() += editor->verticalScrollBar()->sizeHint().width();
    size.rheight() += editor->horizontalScrollBar()->sizeHint().height();
    const QRect available = QApplication::desktop()->availableGeometry(this);
    // Only the width is capped: 1367 available pixels give a limit of 684.
    const int limit = int(std::lround(available.width() / 2.0));
    if (size.width() > limit)
        size.setWidth(limit);
    return size;
}
