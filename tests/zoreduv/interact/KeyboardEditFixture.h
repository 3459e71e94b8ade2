#pragma once

#include "../view/ViewTestSupport.h"

#include <QString>
#include <QStringList>

#include <memory>

class KeyboardManager;
class NChord;
class NoteObj;
class Score;
class TSelection;
class VozOvudo;

// A score of systems in the compact text form shown in an offscreen score
// view (one system per page, every page built), with keyboard input and
// editing switched on; keys are typed into the view with QTest.
struct KeyboardEditFixture
{
    explicit KeyboardEditFixture(const QStringList& systems);
    ~KeyboardEditFixture();

    ZoreduvView* widget() const { return view.view.get(); }
    ZoreduvViewImpl* impl() const { return view.impl(); }
    KeyboardManager* keys() const;

    VozOvudo* voice(int system = 0, int stave = 0, int voice = 0) const;
    // The index in the voice of its n-th chord or rest.
    int noteIndex(int n, int system = 0) const;
    NoteObj* note(int n, int system = 0) const;
    NChord* chord(int n, int system = 0) const;
    // Puts the cursor before the n-th chord or rest of a system's first voice.
    void cursorAt(int n, int system = 0);
    void select(const TSelection& sel);

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void release(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void click(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void type(const QString& text);
    // Lets the view catch up: pending events, then every page that a change invalidated is built again.
    void settle();

    QString undoName() const;
    int undoIndex() const;
    bool undo();
    // The compact form of a system.
    QString music(int system = 0) const;

    ViewTestFixture view;
    std::unique_ptr<Score> score;
};
