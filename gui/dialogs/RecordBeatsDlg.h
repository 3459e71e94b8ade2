#pragma once

#include "music/CMusicTime.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

class QDialogButtonBox;
class QFrame;
class QLabel;
class QPushButton;
class RecogDoc;
class RecogView;
class RecordBeatsDisplay;

// The small dialog of beat recording: while the recording plays, the user
// taps the beats on the space bar; the dialog keeps the time of the first
// tap and of every tap that starts a bar (every n-th, n the beats per bar of
// the document's time signature) and shows the beats of the bar as circles
// with the current one filled. "Fertig" becomes usable with two bar starts.
// Taps while nothing plays are swallowed.
class RecordBeatsDlg : public QDialog
{
    Q_OBJECT
public:
    RecordBeatsDlg(RecogView* view, QWidget* parent = nullptr);
    ~RecordBeatsDlg() override;

    // The kept bar-start times in seconds, in tap order.
    QVector<double> taps() const { return m_taps; }
    // The beats per bar the taps are counted in (at least 1).
    int beatsPerBar() const;

    QPushButton* okButton() const;
    RecordBeatsDisplay* display() const { return m_wiDisplay; }

public slots:
    void on_help();
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

private:
    void setupUi();
    void retranslateUi();

    QLabel* m_lbHint1 = nullptr;
    QLabel* m_lbHint2 = nullptr;
    QLabel* m_lbHint3 = nullptr;
    QLabel* m_lbHint4 = nullptr;
    QFrame* m_line = nullptr;
    QFrame* m_line2 = nullptr;
    RecordBeatsDisplay* m_wiDisplay = nullptr;
    QDialogButtonBox* m_buBox = nullptr;
    QPointer<RecogDoc> m_pDoc;
    QPointer<RecogView> m_pView;
    CMusicTime m_musicTime;
    int m_nBeat = -1;
    QVector<double> m_taps;
};
