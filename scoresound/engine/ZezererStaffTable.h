#pragma once

#include "records/ZezererTemplateEditor.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QPointer>
#include <QVector>

class QGraphicsRectItem;

// The library's staff-template editor: a table over the layout XML with one
// row per staff (its voices as lines of the row) and the columns the program
// asks for. The user selects staves by clicking rows (Ctrl toggles, Shift
// extends) and moves or deletes the selected staves with Ctrl+Up/Down and
// Delete. Every cell shown can be changed: a double click or a right click
// opens an editor in the cell (a line for texts, a spin box for numbers, a
// list for clef, sound and device, the colour chooser for the colour), a
// click switches the flags (bar lines, percussion), and the number cells
// follow a drag. A right click on the description offers the instrument
// templates, which replace the selected staves. Each edit is reported with
// contentChanged (a drag with the content-change sequence, a voice count
// with the voice reports).
class ZezererStaffTable : public Zezerer::systemTemplateEditor
{
    Q_OBJECT
public:
    explicit ZezererStaffTable(QWidget* parent = nullptr);
    ~ZezererStaffTable() override;

    void setContent(const QByteArray& xml) override;
    QByteArray content() const override;
    void initOption(int option) override;
    void insertStaffCopy(int nStaff, bool bBelow) override;
    void moveStaves(int nFirst, int nLast, int nStep) override;
    void deleteStaves(const Zezerer::ScoreLayoutSel& sel) override;
    void initOptions(int a, int b, int c) override;
    void addVoices(int nStaff, int nVoice, int nCount, bool bCopy, bool bAfter) override;
    void removeVoices(int nStaff, int nVoice, int nCount, bool bAsk) override;
    void setSelectedStaves(const Zezerer::ScoreLayoutSel& sel) override;
    Zezerer::ScoreLayoutSel selectedStaves() const override;
    void setColumnIds(const QVector<int>& ids) override;
    void setCollapsed(bool collapsed) override;
    QSize collapsedSizeHint() const override;
    void setZoom(double zoom) override;
    double zoom() const override;
    QSize sizeHint() const override;

    // The column identifiers the editor knows, with their heading.
    static QVector<int> knownColumnIds();
    static QString columnHeading(int id);
    // The text of a cell: staff and voice line (voice -1: the staff's text).
    QString cellText(int staff, int voice, int columnId) const;
    // Scene rectangle of a cell (voice -1: the whole row height).
    QRectF cellRect(int staff, int voice, int columnId) const;
    int staffCount() const;
    int voiceCount(int staff) const;

    // Edits reported with contentChanged (what a double-click asks for).
    void editDescription(int staff, const QString& description);
    // Sets a staff's voice count (1 to 4) with addVoices or removeVoices.
    void editVoiceCount(int staff, int count);
    // Writes a cell's value (its stored form: the text, the number, the
    // clef's text form, the program (256: percussion), the device name,
    // "#rrggbb", "true"/"false", the bar-line mode) and reports it; false
    // when the value is not valid for the cell or changes nothing.
    bool editCell(int staff, int voice, int columnId, const QString& value);
    // The stored value of a cell in the form editCell takes.
    QString cellValue(int staff, int voice, int columnId) const;
    // Replaces the staves by the instrument template (index into
    // ZezererInstrumentTemplates::all()), reported once.
    bool applyTemplate(const Zezerer::ScoreLayoutSel& staves, int templateIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Hit {
        int staff = -1;
        int voice = -1;
        int column = -1; // column identifier
    };
    struct Drag {
        bool active = false;
        int staff = -1;
        int voice = -1;
        int column = -1;
        int startValue = 0;
        QPoint startPos;
    };

    QVector<QDomElement> staves() const;
    QVector<QDomElement> sounds(int staff) const;
    QDomElement newSound() const;
    Hit hitAt(const QPoint& viewPos) const;
    int rowTop(int staff) const;
    int rowHeight(int staff) const;
    int columnLeft(int index) const;
    int columnWidth(int id) const;
    void rebuild();
    void setSelection(Zezerer::ScoreLayoutSel sel, bool report);
    void setNumber(const QDomElement& element, int column, int value);
    int number(const QDomElement& element, int column) const;
    bool writeCell(int staff, int voice, int columnId, const QString& value);
    QDomElement child(QDomElement parent, const QString& name);
    void startEdit(const Hit& hit);
    void finishEdit(QWidget* editor, bool commit, const QString& value);
    void showTemplateMenu(const QPoint& globalPos);
    void toggleFlag(const Hit& hit);

    QDomDocument m_doc;
    QByteArray m_raw;
    Zezerer::ScoreLayoutSel m_selection;
    int m_anchor = -1;
    QVector<int> m_columns;
    bool m_collapsed = true;
    double m_zoom = 1.0;
    Drag m_drag;
    QPointer<QWidget> m_cellEditor;
    Hit m_editHit;
    // The columns' widths in the font they were measured in.
    mutable QHash<int, int> m_widths;
    mutable QString m_widthsFont;
};
