#pragma once

#include "zoreduv_global.h"

#include <QGraphicsView>

class QGraphicsScene;
class ZoreduvDrawObj;

// Shows one drawing object scaled to fit, for the previews of dialogs.
class ZOREDUV_EXPORT ZoreduvDrawObjWidget : public QGraphicsView
{
    Q_OBJECT

public:
    explicit ZoreduvDrawObjWidget(QWidget* parent = nullptr);
    ~ZoreduvDrawObjWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Shows obj (not owned; null for none); nothing happens when it is shown already.
    void setDrawObj(ZoreduvDrawObj* obj);
    ZoreduvDrawObj* drawObj() const { return m_drawObj; }
    // Builds the scene again: the object's item with a margin of 7 % around it, or an empty
    // 10 x 10 scene without an object.
    void updateContent();
    // Fits the scene rectangle into the widget, keeping its proportions.
    void scaleToFit();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QGraphicsScene* m_scene;            // owned
    ZoreduvDrawObj* m_drawObj = nullptr;   // not owned
};
