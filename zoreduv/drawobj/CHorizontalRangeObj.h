#pragma once

#include "drawobj/DrawObj.h"

// The horizontal objects over a note range (trill lines, stave-line pieces,
// voltas and octave brackets): a start x relative to the start anchor, an end
// x relative to the end anchor, one y, a colour; their shared position,
// tracker, colour and continuation operations.
class ZOREDUV_EXPORT CHorizontalRangeObj : public DrawObj
{
public:
    QPoint GetPos1() const override { return QPoint(x1, y); }
    void SetPos1(const QPoint& p) override;
    QPoint GetPos2() const override { return QPoint(x2, y); }
    void SetPos2(const QPoint& p) override { x2 = p.x(); }
    bool IsHorizontal() const override { return true; }
    bool HasNoteRange() const override { return true; }
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    void SetLineColor(const QColor& c) override;
    QColor GetLineColor() const override;

    // The vertical reference of the line from the start anchor's y (voltas look along their range).
    virtual int LineReferenceY(int anchorY) const { return anchorY; }

    int x1 = 0;
    int x2 = 128;
    int y = -128;
    int color = 0;

protected:
    void CopyRange(const CHorizontalRangeObj& source);
    // x1, x2, y (required, stave spaces) and "color" of an element, and back.
    void ReadRangeAttributes(XmlNode element);
    void WriteRangeAttributes(XmlNode element) const;
    void WriteColorAttribute(XmlNode element) const;
    void ReadRangeDict(PyObject* dict);
    void WriteRangeDict(PyObject* dict) const;
    void SerializeRange(StreamArchive& ar);
    // A scope is lost in write mode 2 and lower.
    void CountScopeLoss() const;
    // The continued value of the property record, as every connector takes it.
    void ApplyContinued(int value);
    // The x (system-relative) where a line ending at end stops: end's linked
    // object, else the next object, else the right end of the staves, less
    // one line distance.
    int LineEndBefore(const NoteObj* end) const;
    // The object noteRange musical objects after the owner.
    NoteObj* RangeEnd() const;
};
