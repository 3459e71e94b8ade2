#pragma once

#include "containers/QDockWidgetX.h"

#include <QPair>
#include <QPointer>
#include <QVector>

class AbstractView;
class DisplayModeBar;
class QSettings;
class QWidget;

namespace VezEdaviv {
class RubricWidget;
class SlidingStackedWidget;
}

// The dock at the right of the main window that carries the side panels of
// the transcription on two sliding pages: the page without selection (the
// panels of the current display mode, under the display-mode bar) and the
// selection page (the properties and actions of the marked beat markers,
// tones or harmonies). The edit manager creates and refreshes the panels;
// the dock places them, slides to the page that fits the selection of the
// current transcription view and shows itself only while such a view is
// current, the assistant is off and the edit dock is switched on. It keeps
// the expanded rubrics of each page in the settings.
class DockWidgetEdit : public VezEdaviv::QDockWidgetX
{
    Q_OBJECT
public:
    enum Page { PageSelNone = 0, PageSel = 1 };

    explicit DockWidgetEdit(QWidget* parent = nullptr);
    ~DockWidgetEdit() override;

    // The centred display-mode bar of the page without selection (null
    // without a display manager).
    DisplayModeBar* displayModeBar() const;
    VezEdaviv::RubricWidget* rubricsSelNone() const { return m_rubricsSelNone; }
    VezEdaviv::RubricWidget* rubricsSel() const { return m_rubricsSel; }
    VezEdaviv::SlidingStackedWidget* pageStack() const { return m_pageStack; }
    QWidget* pageSelNone() const { return m_pageSelNone; }
    QWidget* pageSel() const { return m_pageSel; }

public slots:
    void on_wizardModeChanged();
    void on_guiStateChanged();
    void on_viewCreated(AbstractView* pView);
    void on_currViewChanged();
    void on_selectionChanged();
    void on_toneInsertingChanged();
    void on_harmonyInsertingChanged();
    void readSettings();
    void writeSettings();
    // Shows or hides the dock and slides to the page that fits.
    void adapt();

public:
    // The same on the given settings (group "gui/dockWidgetEdit" below it).
    void readSettings(QSettings& settings);
    void writeSettings(QSettings& settings) const;

private:
    void addRubric(VezEdaviv::RubricWidget* rubrics, QWidget* panel, const QString& key);

    VezEdaviv::RubricWidget* m_rubricsSelNone = nullptr;
    VezEdaviv::RubricWidget* m_rubricsSel = nullptr;
    QWidget* m_pageSelNone = nullptr;
    QWidget* m_pageSel = nullptr;
    VezEdaviv::SlidingStackedWidget* m_pageStack = nullptr;
    QWidget* m_displayModeBar = nullptr;
    // The panels placed, with the widget they came from: they go back there
    // when the dock goes, so that their owner never keeps a dangling panel.
    QVector<QPair<QPointer<QWidget>, QPointer<QWidget>>> m_placed;
};
