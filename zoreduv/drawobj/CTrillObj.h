#pragma once

#include "drawobj/CHorizontalRangeObj.h"
#include "drawobj/Notelines.h"

// A trill line: a wavy extension over a note range, beginning with the "tr"
// sign unless that is switched off.
class ZOREDUV_EXPORT CTrillObj : public CHorizontalRangeObj
{
public:
    explicit CTrillObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeTrill; }
    QString description() const override;
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    void BoundingRect(QRect& out, QObject* view) const override;
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;

    bool tr = true;
};

// A short piece of stave lines over a note range with a free pattern of line
// positions (a single line, the five lines, any pattern).
class ZOREDUV_EXPORT CNotelinesObj : public CHorizontalRangeObj
{
public:
    explicit CNotelinesObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeNotelines; }
    QString description() const override;
    bool SnapsToPage() const override { return true; }
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    void BoundingRect(QRect& out, QObject* view) const override;
    int AdjustToNotes(int mode, int* side) override;
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;

    Notelines lines;
};
