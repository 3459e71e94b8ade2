#pragma once

#include "zoreduv_global.h"

#include <QGraphicsScene>
#include <QKeySequence>
#include <QPointer>

#include <QGraphicsProxyWidget>

// The circle-of-fifths key chooser that the library hands to its host: a
// scene of fifteen key segments (FifthsSegmentItem) and, optionally, two
// push buttons that step the key by one fifth. The host learns the choice
// through the library's signal object (ZoreduvQObjSite):
// si_keySceneFifthsSelected when a key is selected or stepped to, and
// si_keySceneFifthsDoubleClicked when a segment is double-clicked. Both leave
// through zero-delay timers, after the causing event has been handled.
//
// The scene has no Qt parent: it belongs to the host that asked for it.
class ZOREDUV_EXPORT FifthsGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // site: the object through which the signals are emitted (the library's
    // ZoreduvQObjSite); another object, or none, receives nothing.
    explicit FifthsGraphicsScene(QObject* site);
    ~FifthsGraphicsScene() override;

    QObject* site() const { return m_site; }
    // The key last chosen (by selection or stepping), as a number of fifths
    // (positive for sharps); 0 until a key was chosen.
    int fifths() const { return m_fifths; }
    QKeySequence upKey() const { return m_upKey; }
    QKeySequence downKey() const { return m_downKey; }
    QGraphicsProxyWidget* upButton() const { return m_upButton; }
    QGraphicsProxyWidget* downButton() const { return m_downButton; }

    // Registers a proxied push button (any QAbstractButton; other widgets are
    // ignored) as the down button (direction <= 0) or the up button; its
    // mnemonic becomes the key that steps with Alt. With showMnemonics the
    // button is told at once that Alt is held, so that it shows the mnemonic.
    void addStepButton(QGraphicsProxyWidget* proxy, int direction, bool showMnemonics);

    // Steps from the key of the selected segment (0 without one) by delta
    // fifths, wrapping 8..9 sharps to 4..3 flats and back; the selected
    // segment stays. The new key is announced after the event loop.
    void stepFifths(int delta);
    // Takes k as the chosen key and announces it after the event loop, unless
    // the scene's signals are blocked now or when the announcement would leave.
    void setFifths(int k);

public slots:
    void on_fifthsUp();
    void on_fifthsDown();
    void on_timerEmitFifthsSelected();
    void on_timerEmitDoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // The top-level item at a scene position, null over the background.
    QGraphicsItem* topLevelItemAt(const QPointF& pos) const;
    void sendToButton(QGraphicsProxyWidget* button, QKeyEvent* event);

    QPointer<QObject> m_site;
    int m_fifths = 0;
    QKeySequence m_upKey;
    QKeySequence m_downKey;
    QPointer<QGraphicsProxyWidget> m_upButton;
    QPointer<QGraphicsProxyWidget> m_downButton;
};
