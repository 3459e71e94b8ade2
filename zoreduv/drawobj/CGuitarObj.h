/*
 * Keeps a fretboard chord diagram as a packed 16-bit word for its look and size, a byte array for
 * the marks, a position and a colour. The small getters decode the word by shifting first and
 * masking after, so a change to the bit layout has to reach the getters and the default word
 * together. Loading, saving, cloning and drawing plug in as overrides of the shared drawing-object
 * interface.
 */
#pragma once

#include "drawobj/DrawObj.h"

#include <QSize>

#include <array>

// A chord diagram for fretted instruments: a grid of strings and frets with a
// mark per string (0 none, 1 open string, n >= 2 a dot on fret n - 1, 15 a
// muted string).
class ZOREDUV_EXPORT CGuitarObj : public DrawObj
{
public:
    static constexpr int MaxStrings = 8;
    // Decodes to vertical, no thick nut, no open strings, fret gap code 0, string gap code 1, 6
    // strings and 4 frets; for the strings, 0x4644 >> 8 is 0x46, whose low four bits are 6.
    static constexpr quint16 DefaultFlags = 0x4644;

    explicit CGuitarObj(NoteObj* note = nullptr);

    void Serialize(StreamArchive& ar) override;
    int ReadZRDX(XmlNode element, ZipIndex* archive) override;
    bool WriteZRDX(XmlNode drawObj, ZipIndex* archive) override;
    bool ReadPyDict(PyObject* dict) override;
    PyObject* WritePyDict() const override;
    DrawObj* Clone() const override;
    int objType() const override { return TypeGuitar; }
    QString description() const override;
    QPoint GetPos1() const override { return pos; }
    void SetPos1(const QPoint& p) override { pos = p; }
    void createItem(ItemBuildContext& context, const QPoint* offset = nullptr) override;
    TrackerItem* CreateTracker() override;
    bool ApplyTracker(TrackerItem* tracker, QObject* view) override;
    void BoundingRect(QRect& out, QObject* view) const override;
    void MoveBy(const QPoint& sceneOffset) override;
    void RestoreGeometry(const DrawObj& start) override;
    void SetLineColor(const QColor& c) override;
    QColor GetLineColor() const override;
    QVector<int> SupportedPlacementHints() const override { return {16}; }
    int DefaultPlacementHint() const override { return 16; }
    void getProps(DrawObjProps& props) const override;
    void setProps(const DrawObjProps& props) override;

    QPoint GridOrigin() const;
    QSize GridSize() const;

    bool ThickNut() const { return guitarFlags & 0x1; }
    bool OpenStrings() const { return guitarFlags & 0x2; }
    bool Vertical() const { return guitarFlags & 0x4; }
    int FretGapCode() const { return (guitarFlags >> 4) & 0x3; }
    int StringGapCode() const { return (guitarFlags >> 6) & 0x3; }
    // Four bits can yield 0 to 15 while marks has 8 entries, so an index derived from this count
    // must also stay below MaxStrings.
    int StringCount() const { return (guitarFlags >> 8) & 0xF; }
    int FretCount() const { return (guitarFlags >> 12) & 0xF; }
    void SetFlag(int bit, bool on);
    void SetField(int shift, int mask, int value);
    // The marks as the file's text, one character per string ('/' no mark).
    QString StringsText() const;
    void SetStringsText(const QString& text);

    quint16 guitarFlags = DefaultFlags;
    std::array<quint8, MaxStrings> marks{};
    QPoint pos = QPoint(0, -256);
    int color = 0;

private:
    void CountScopeLoss() const;
};
