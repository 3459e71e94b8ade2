#pragma once

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjFactory.h"

#include <QPoint>

class NoteObj;

// Two small kinds for the tests, until the real kinds are built: a point
// object that stands in for the simple text (type 3, element "text") and a
// range object that stands in for the line (type 6, element "line"). Their
// XML element carries x1, y1 (and x2, y2) in drawing units; an attribute
// "fail" makes the read fail. SetPos keeps what it is given.
class TestPointObj : public DrawObj
{
public:
    explicit TestPointObj(NoteObj* note = nullptr) { owner = note; }

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject*) override { return false; }
    DrawObj* Clone() const override;
    int objType() const override { return TypeSimpleText; }
    QString description() const override { return QStringLiteral("Einfach-Text"); }
    QPoint GetPos1() const override { return p1; }
    void SetPos1(const QPoint& p) override { p1 = p; }
    void createItem(ItemBuildContext&, const QPoint*) override { ++itemsMade; }
    TrackerItem* CreateTracker() override { return nullptr; }
    bool ApplyTracker(TrackerItem*, QObject*) override { return false; }
    void BoundingRect(QRect& out, QObject*) const override;
    void MoveBy(const QPoint& offset) override { p1 += UnscaleFromStave(offset); }
    QVector<int> SupportedPlacementHints() const override { return hints; }
    int DefaultPlacementHint() const override { return defaultHint; }
    bool IsStorable(bool xml, int writeMode) const override;
    int SingleGlyph() const override { return glyph; }

    QPoint p1;
    int itemsMade = 0;
    QVector<int> hints;
    int defaultHint = -1;
    int glyph = -1;
    int minXmlMode = -1;   // below it (or in the legacy form, when set) not storable
};

class TestRangeObj : public DrawObj
{
public:
    explicit TestRangeObj(NoteObj* note = nullptr) { owner = note; }

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject*) override { return false; }
    DrawObj* Clone() const override;
    int objType() const override { return TypeLine; }
    QString description() const override { return QStringLiteral("Linie"); }
    QPoint GetPos1() const override { return p1; }
    void SetPos1(const QPoint& p) override { p1 = p; }
    QPoint GetPos2() const override { return p2; }
    void SetPos2(const QPoint& p) override { p2 = p; }
    bool HasNoteRange() const override { return true; }
    void createItem(ItemBuildContext&, const QPoint*) override {}
    TrackerItem* CreateTracker() override { return nullptr; }
    bool ApplyTracker(TrackerItem*, QObject*) override { return false; }
    void BoundingRect(QRect& out, QObject*) const override;
    void MoveBy(const QPoint& offset) override;
    bool IsLineBranch() const override { return true; }

    QPoint p1;
    QPoint p2;
};

// Enters the two kinds into the factories for the life of the object; the
// kinds entered before come back afterwards.
class TestKindsRegistration
{
public:
    TestKindsRegistration();
    ~TestKindsRegistration();

private:
    DrawObjMaker previousText;
    DrawObjMaker previousLine;
};
