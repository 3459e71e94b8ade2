#pragma once

#include <QDialog>
#include <QVector>

class QLabel;
class QProgressBar;

// Modal dialog with one progress bar per step of a background-work group.
class BackgrWorkGroupDlg : public QDialog
{
    Q_OBJECT
public:
    BackgrWorkGroupDlg(const QVector<QString>& texts, const QString& headerText, QWidget* parent);

    // Throttled update of one step; false once the user has cancelled.
    bool setProgress(int index, double x);

    bool isCanceled() const { return m_canceled; }
    QProgressBar* bar(int index) const { return m_bars.value(index); }
    QLabel* label(int index) const { return m_labels.value(index); }

public slots:
    void reject() override;

private:
    int m_iconSize = 16;
    QVector<QProgressBar*> m_bars;
    QVector<QLabel*> m_labels;
    bool m_canceled = false;
    double m_lastUpdate = 0.0;
};
