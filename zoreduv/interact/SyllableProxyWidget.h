#pragma once

#include "zoreduv_global.h"

#include <QGraphicsProxyWidget>

// Holds an in-place text editor (a syllable or a stave name) in the score
// scene as a child of the edited item. It draws the editor through a pixmap
// at the view's device resolution with a faint frame, so that the text stays
// sharp at every zoom.
class ZOREDUV_EXPORT SyllableProxyWidget : public QGraphicsProxyWidget
{
public:
    explicit SyllableProxyWidget(QGraphicsItem* parent = nullptr);

    // True when a stave-name editor edits the stave's pair name (its own
    // name being empty); false for syllables.
    bool editsAlternative() const { return m_alternative; }
    void setEditsAlternative(bool on) { m_alternative = on; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    bool m_alternative = false;
};
