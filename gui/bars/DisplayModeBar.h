#pragma once

#include <QPointer>
#include <QToolBar>
#include <QVector>

class QAction;
class RecogView;

// The tool bar that switches the current transcription view between its
// display modes: bar lines, recognition, post-processing and audio editing
// (with tone boxes or with the spectrum). It owns six checkable actions,
// shows the first three as text buttons and hands all six out by index;
// the window offers the first four with their shortcuts. Its check marks
// follow the view whenever updateActions runs.
class DisplayModeBar : public QToolBar
{
    Q_OBJECT
public:
    enum ActionIndex {
        ActBarlines = 0,
        ActRecog = 1,
        ActPostprocessing = 2,
        ActAudioEdit = 3,
        ActAudioEditTones = 4,
        ActAudioEditSpec = 5,
        ActionCount = 6
    };

    explicit DisplayModeBar(bool centred, QWidget* parent = nullptr);
    ~DisplayModeBar() override;

    QAction* action(int index) const { return m_actions.value(index); }
    RecogView* view() const;
    // Takes the current view of the window again and updates the actions.
    void updateView();

protected slots:
    void on_modeBarlines();
    void on_modeRecog();
    void on_modePostprocessing();
    void on_modeAudioEdit();
    void on_modeAudioEditTones();
    void on_modeAudioEditSpec();
    void createActions();
    void updateActions();

private:
    void takeCurrentView();
    void switchTo(int mode);

    QPointer<RecogView> m_view;
    QVector<QAction*> m_actions;
};
