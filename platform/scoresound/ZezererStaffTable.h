#pragma once

#include "ZezererTemplateEditor.h"

#include <QDomDocument>
#include <QDomElement>
#include <QVector>

class QGraphicsRectItem;

// The library's staff-template editor: a table over the layout XML with one
// row per staff (its voices as lines of the row) and the columns the program
// asks for. The user selects staves by clicking rows (Ctrl toggles, Shift
// extends), edits a description or the voice count by double-clicking its
// cell, changes volume and panorama by dragging their cells, and moves or
// deletes the selected staves with Ctrl+Up/Down and Delete.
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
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

    QDomDocument m_doc;
    QByteArray m_raw;
    Zezerer::ScoreLayoutSel m_selection;
    int m_anchor = -1;
    QVector<int> m_columns;
    bool m_collapsed = true;
    double m_zoom = 1.0;
    Drag m_drag;
};
