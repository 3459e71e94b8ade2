#pragma once

#include "containers/QDockWidgetX.h"

#include <QPair>
#include <QPointer>
#include <QVector>

class AbstractView;
class ExpandBar;
class QSettings;

namespace VezEdaviv {
class RubricWidget;
}

// The dock at the left of the main window in which the voices of the
// transcription are set up: the voices title on top, below it the template,
// setup editor and hints panels of the edit manager in a column of rubrics,
// with the expand bar at its right edge. Shown only in the main program,
// while a transcription view is current and the voices dock is switched on;
// the expand bar switches the setup editor between its compact and expanded
// form through the same GUI state as the menu action. While a drag runs in a
// view the column keeps its width; afterwards it glides to its new width.
class DockWidgetVoices : public VezEdaviv::QDockWidgetX
{
    Q_OBJECT
public:
    explicit DockWidgetVoices(QWidget* parent = nullptr);
    ~DockWidgetVoices() override;

    VezEdaviv::RubricWidget* rubrics() const { return m_rubrics; }
    ExpandBar* expandBar() const { return m_expandBar; }
    bool isWidthFrozen() const { return m_widthFrozen; }

    // The widths the column takes on its glide from one width to another:
    // 21 steps of an in-out quadratic curve, the first the start width, the
    // last the target width.
    static QVector<int> glideWidths(int from, int to);

    // The same as readSettings() and writeSettings() on the given settings.
    void readSettings(QSettings& settings);
    void writeSettings(QSettings& settings) const;

public slots:
    void on_wizardModeChanged();
    void on_guiStateChanged();
    void on_currViewChanged();
    void on_expandBar(bool bExp);
    void on_mouseOrKeyTrackingChanged(bool bOn);
    void on_timer();
    void readSettings();
    void writeSettings();
    // Brings visibility and the setup editor's form in line with the GUI
    // state and the current view.
    void adapt();

private:
    void place(QWidget* panel);

    VezEdaviv::RubricWidget* m_rubrics = nullptr;
    ExpandBar* m_expandBar = nullptr;
    bool m_tracking = false;
    bool m_widthFrozen = false;
    int m_savedMinWidth = 0;
    int m_savedMaxWidth = QWIDGETSIZE_MAX;
    bool m_inTimer = false;
    // The panels placed, with the widget they came from: they go back there
    // when the dock goes, so that the edit manager never keeps a dangling
    // panel.
    QVector<QPair<QPointer<QWidget>, QPointer<QWidget>>> m_placed;
};
