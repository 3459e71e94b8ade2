/*
 * Stands in for a user with a mouse in a test: it turns note objects and pitches into pointer
 * positions, sends the view mouse events, and reads back the cursor and the preview. A target
 * starts as an x from the system's origin and a y from the stave's reference line, becomes a scene
 * point, then a viewport pixel, and ends as a move event. Modifier keys are application-wide
 * state, so they must be set before the move that should carry them.
 */
#include "MouseInputFixture.h"

#include "api/ZoreduvImpl.h"
#include "interact/MouseInputManager.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/GraphicsCharsItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace mouseinputfixture {

bool sameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape() || a.hotSpot() != b.hotSpot())
        return false;
    // Bitmap cursors all have the same shape value, so only their pixels tell them apart.
    if (a.shape() != Qt::BitmapCursor)
        return true;
    return a.pixmap().toImage() == b.pixmap().toImage();
}

} // namespace mouseinputfixture

MouseInputFixture::MouseInputFixture(const QStringList& systems, bool mouseMode) : KeyboardEditFixture(systems)
{
    holdModifiers(Qt::NoModifier);
    // One scene unit per pixel.
    widget()->setMaxZoom(1000.0);
    // The current scale is divided out of the zoom: a zoom of 200 that draws at 2.5 becomes 80.
    // This counts on scale being proportional to zoom, which the check below confirms.
    const double scale = widget()->transform().m11();
    if (scale > 0)
        widget()->setZoom(widget()->zoom() / scale);
    // A constructor cannot use the fatal ASSERT macros, so this marks the test failed and carries
    // on.
    if (std::abs(widget()->transform().m11() - 1.0) > 1e-9)
        ADD_FAILURE() << "the view does not draw one scene unit per pixel";
    view.library.setMouseMode(mouseMode);
    QCoreApplication::processEvents();
}

MouseInputFixture::~MouseInputFixture()
{
    // Held modifiers outlive the fixture and would otherwise reach the next test.
    holdModifiers(Qt::NoModifier);
    view.library.setMouseMode(false);
    view.library.setTinkleMode(false);
    QCoreApplication::processEvents();
}

MouseInputManager* MouseInputFixture::input() const
{
    return impl()->mouseInputManager();
}

QWidget* MouseInputFixture::viewport() const
{
    return widget()->viewport();
}

int MouseInputFixture::lineDist(int system, int stave) const
{
    return score->System(system)->GetStave(stave)->LineDist();
}

int MouseInputFixture::referencePitch(int object, int system, int stave, int voice) const
{
    const NoteObj* obj = score->System(system)->GetStave(stave)->GetVoice(voice)->GetNoteObj(object);
    return obj->clef.InputPitch() - obj->key.DiatonicPitch();
}

int MouseInputFixture::pitchOffset(int pitch, int object, int system, int stave, int voice) const
{
    // Scene y grows downwards, so higher pitches give negative offsets. With line distance 8, two
    // steps above the reference is -2 * 8 / 2 = -8. Multiplying first keeps an odd line distance
    // exact over an even number of steps.
    return (referencePitch(object, system, stave, voice) - pitch) * lineDist(system, stave) / 2;
}

int MouseInputFixture::objectX(int object, int system, int stave, int voice) const
{
    const VozOvudo* v = score->System(system)->GetStave(stave)->GetVoice(voice);
    return v->GetNoteObj(object)->XPos() + lineDist(system, stave) / 2;
}

int MouseInputFixture::betweenX(int object, int system, int stave, int voice) const
{
    const VozOvudo* v = score->System(system)->GetStave(stave)->GetVoice(voice);
    // There must be a next object, so the last index of a voice is not allowed.
    return (v->GetNoteObj(object)->XPos() + v->GetNoteObj(object + 1)->XPos()) / 2 + lineDist(system, stave) / 2;
}

QPointF MouseInputFixture::scenePoint(int x, int y, int system, int stave) const
{
    const System* sys = score->System(system);
    const int page = TPos(system, stave, 0, 0, 0, 0, 0).GetPage(score->zoreduvDoc);
    return QPointF(impl()->pageOrigin(page) + sys->Pos() + QPoint(x, sys->GetStave(stave)->y + y));
}

QPoint MouseInputFixture::pointTo(const QPointF& scenePoint)
{
    QPoint p = widget()->mapFromScene(scenePoint);
    // Points within 20 pixels of the edge also scroll, leaving room for small moves afterwards.
    // Scrolling makes the first mapping stale, hence the second one.
    if (!viewport()->rect().adjusted(20, 20, -20, -20).contains(p)) {
        widget()->centerOn(scenePoint);
        QCoreApplication::processEvents();
        p = widget()->mapFromScene(scenePoint);
    }
    moveTo(p);
    return p;
}

QPoint MouseInputFixture::pointAtObject(int object, int pitch, int system, int stave, int voice)
{
    return pointTo(scenePoint(objectX(object, system, stave, voice),
                              pitchOffset(pitch, object, system, stave, voice), system, stave));
}

QPoint MouseInputFixture::pointBetween(int object, int pitch, int system, int stave, int voice)
{
    return pointTo(scenePoint(betweenX(object, system, stave, voice),
                              pitchOffset(pitch, object, system, stave, voice), system, stave));
}

void MouseInputFixture::moveTo(const QPoint& viewportPoint)
{
    QMouseEvent event(QEvent::MouseMove, viewportPoint, viewport()->mapToGlobal(viewportPoint), Qt::NoButton,
                      Qt::NoButton, QGuiApplication::queryKeyboardModifiers());
    // Delivery is synchronous, so the input state can be checked as soon as this returns.
    QApplication::sendEvent(viewport(), &event);
}

void MouseInputFixture::leave()
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget(), &event);
}

void MouseInputFixture::holdModifiers(Qt::KeyboardModifiers mods)
{
    // The throwaway widget takes the key press, keeping the letter out of the score. No release
    // follows, so the modifiers stay held until the next call.
    QWidget sink;
    QTest::keyPress(&sink, Qt::Key_A, mods);
    EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), mods);
}

bool MouseInputFixture::showsInputCursor(const QString& suffix) const
{
    return mouseinputfixture::sameCursor(viewport()->cursor(), ZoreduvImpl::instance()->mouseInputCursor(suffix));
}

bool MouseInputFixture::showsAnyInputCursor() const
{
    for (const char* suffix : {"", "Add", "Move", "DelMove"}) {
        if (showsInputCursor(QString::fromLatin1(suffix)))
            return true;
    }
    return false;
}

bool MouseInputFixture::showsDefaultCursor() const
{
    return viewport()->cursor().shape() == Qt::ArrowCursor;
}

ChordPreviewItem* MouseInputFixture::previewItem() const
{
    MouseInputItem* item = input()->inputItem();
    return item ? item->chordItem() : nullptr;
}

int MouseInputFixture::previewGlyphs(bool inInputColour) const
{
    const ChordPreviewItem* item = previewItem();
    if (!item)
        return 0;
    const QRgb colour = impl()->inputColor().rgb();
    int n = 0;
    for (QGraphicsItem* child : item->childItems()) {
        if (const auto* glyph = dynamic_cast<const GraphicsCharsItem*>(child))
            n += (glyph->color().rgb() == colour) == inInputColour ? 1 : 0;
    }
    return n;
}
