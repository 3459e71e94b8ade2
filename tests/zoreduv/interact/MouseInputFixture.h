#pragma once

#include "KeyboardEditFixture.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>

class ChordPreviewItem;
class MouseInputManager;
class QGraphicsItem;

// A score in the compact text form in an offscreen score view with mouse note
// input on (mouse mode, editing flags), drawn one scene unit per pixel so
// that a pointer can stand on any point of a stave. The pointer is moved with
// mouse events on the viewport; the held modifier keys are those the library
// asks the application for.
struct MouseInputFixture : KeyboardEditFixture
{
    explicit MouseInputFixture(const QStringList& systems, bool mouseMode = true);
    ~MouseInputFixture();

    MouseInputManager* input() const;
    QWidget* viewport() const;

    int lineDist(int system = 0, int stave = 0) const;
    // The pitch of the stave's reference line (the clef's input pitch) at an object, with its clef and key.
    int referencePitch(int object, int system = 0, int stave = 0, int voice = 0) const;
    // The offset below the reference line at which a pitch stands.
    int pitchOffset(int pitch, int object, int system = 0, int stave = 0, int voice = 0) const;
    // The x (from the system's origin) that points at a note object.
    int objectX(int object, int system = 0, int stave = 0, int voice = 0) const;
    // The x (from the system's origin) between a note object and the next one.
    int betweenX(int object, int system = 0, int stave = 0, int voice = 0) const;
    // The scene point of a place in a stave: x from the system's origin, y from the reference line.
    QPointF scenePoint(int x, int y, int system = 0, int stave = 0) const;

    // Moves the pointer (no button held) to a scene point, scrolling it into the viewport first.
    QPoint pointTo(const QPointF& scenePoint);
    // Points at a pitch of an object, or between it and the next object.
    QPoint pointAtObject(int object, int pitch, int system = 0, int stave = 0, int voice = 0);
    QPoint pointBetween(int object, int pitch, int system = 0, int stave = 0, int voice = 0);
    void moveTo(const QPoint& viewportPoint);
    // The pointer leaves the view.
    void leave();
    // The modifier keys the application reports as held.
    static void holdModifiers(Qt::KeyboardModifiers mods);

    // The viewport shows the mouse input cursor of that suffix.
    bool showsInputCursor(const QString& suffix) const;
    // The viewport shows one of the mouse input cursors.
    bool showsAnyInputCursor() const;
    // The viewport shows the view's default cursor.
    bool showsDefaultCursor() const;

    ChordPreviewItem* previewItem() const;
    // The glyphs of the preview chord drawn in the input colour, and the others.
    int previewGlyphs(bool inInputColour) const;
};
