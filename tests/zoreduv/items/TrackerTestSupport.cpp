/*
 * Builds a small score, shows page 0 in a view, and drives trackers over its graphic objects with
 * simulated handle drags and modifier keys. Objects are inserted under their owner notes first,
 * then show() lays the page out, and track() places trackers on that page. The score, the view and
 * the list of trackers are shared by the fixture's methods for its whole life.
 */
#include "TrackerTestSupport.h"

#include "api/ZoreduvImpl.h"
#include "base/ZoreduvStyleRegistry.h"
#include "drawobj/DrawObj.h"
#include "items/trackers/TrackerItem.h"
#include "items/trackers/TrackerPlacement.h"
#include "layout/CScoreLayout.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

TrackerFixture::TrackerFixture(const QStringList& systems) : score(viewTestScore(systems))
{
    // An empty font name means no style has been set yet; the glyph boxes are updated even when
    // there is no library instance to copy one from.
    if (score->layout.style.FontName.isEmpty()) {
        if (ZoreduvImpl* lib = ZoreduvImpl::instance())
            score->layout.style = lib->styles().currentStyle();
        score->layout.UpdateGlyphBoxes();
    }
}

TrackerFixture::~TrackerFixture()
{
    // This body runs before the members are destroyed, so the trackers go while the score and view
    // still exist.
    qDeleteAll(trackers);
}

NoteObj* TrackerFixture::note(int index) const
{
    return score->System(0)->GetStave(0)->GetVoice(0)->GetNoteObj(index);
}

NoteObj* TrackerFixture::pageHolder() const
{
    return score->PageBackground();
}

void TrackerFixture::insert(NoteObj* owner, DrawObj* obj)
{
    owner->InsertDrawObj(obj);
}

void TrackerFixture::show()
{
    view.view->setPageMode(1);
    view.view->resize(800, 600);
    view.view->setDoc(score->zoreduvDoc);
    view.view->forcePageDraw(0);
}

PageItem* TrackerFixture::page() const
{
    return impl()->pageItem(0);
}

TrackerItem* TrackerFixture::track(DrawObj* obj, bool multiSelected)
{
    TrackerItem* tracker = obj->CreateTracker();
    // Nothing is placed or listed for an object without a tracker, and trackAs() then yields null
    // too.
    if (!tracker)
        return nullptr;
    placeTracker(tracker, impl(), 0, multiSelected);
    trackers.append(tracker);
    return tracker;
}

void dragHandle(TrackerItem* tracker, int handle, const QPoint& delta)
{
    const QPoint from = handle == 0 ? tracker->outlinePath().boundingRect().center().toPoint() : tracker->handlePos(handle);
    tracker->startHandleDrag(handle, from);
    // The press is on the object's grid; the move goes exactly by delta, as
    // a point snapped by the graphic-object editing does.
    tracker->setHandlePos(handle, tracker->pressPoint() + delta);
    tracker->endHandleDrag();
}

namespace {

void sendModifierKeys(Qt::KeyboardModifiers keys, bool press)
{
    // A key event of the application updates its keyboard state.
    QWidget target;
    // One key is sent per call, Alt before Control before Shift: Control+Shift sends Key_Control
    // with both flags.
    const Qt::Key key = keys & Qt::AltModifier ? Qt::Key_Alt : keys & Qt::ControlModifier ? Qt::Key_Control : Qt::Key_Shift;
    if (press)
        QTest::keyPress(&target, key, keys);
    else
        QTest::keyRelease(&target, key, Qt::NoModifier);
}

} // namespace

HeldKeys::HeldKeys(Qt::KeyboardModifiers keys) : m_keys(keys)
{
    sendModifierKeys(keys, true);
}

HeldKeys::~HeldKeys()
{
    release();
}

void HeldKeys::release()
{
    // The flag lets a test release early without the destructor sending a second key release.
    if (m_held)
        sendModifierKeys(m_keys, false);
    m_held = false;
}
