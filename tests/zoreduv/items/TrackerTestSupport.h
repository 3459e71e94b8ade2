#pragma once

#include "../view/ViewTestSupport.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <memory>

class DrawObj;
class NoteObj;
class PageItem;
class Score;
class TrackerItem;

// A one-page score shown in an offscreen view, with graphic objects attached
// to its notes before the page is built, and trackers made for them as the
// graphic-object editing makes them.
struct TrackerFixture
{
    explicit TrackerFixture(const QStringList& systems = {QStringLiteral("treble 4/4 c4 d e f | g a b c' |")});
    ~TrackerFixture();

    NoteObj* note(int index) const;
    NoteObj* pageHolder() const;
    template <class Kind, class... Args>
    Kind* attach(NoteObj* owner, Args... args)
    {
        auto* obj = new Kind(owner, args...);
        insert(owner, obj);
        return obj;
    }
    void insert(NoteObj* owner, DrawObj* obj);
    // Shows the score and builds page 0.
    void show();
    // A tracker made by the object and placed on page 0; the fixture deletes it.
    TrackerItem* track(DrawObj* obj, bool multiSelected = false);
    template <class T>
    T* trackAs(DrawObj* obj, bool multiSelected = false)
    {
        return dynamic_cast<T*>(track(obj, multiSelected));
    }
    ZoreduvViewImpl* impl() const { return view.impl(); }
    PageItem* page() const;

    ViewTestFixture view;
    std::unique_ptr<Score> score;
    QList<TrackerItem*> trackers;
};

// A handle drag from a handle's position (the middle of the outline for the
// body) by exactly delta (page units).
void dragHandle(TrackerItem* tracker, int handle, const QPoint& delta);

// Holds a modifier key through the application's keyboard state while it lives.
class HeldKeys
{
public:
    explicit HeldKeys(Qt::KeyboardModifiers keys);
    ~HeldKeys();
    void release();

private:
    Qt::KeyboardModifiers m_keys;
    bool m_held = true;
};
