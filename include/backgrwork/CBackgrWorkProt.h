#pragma once

#include <QObject>

// Progress and cancellation protocol of one background computation. The
// computation reports values 0..1 through setProgress; the protocol maps them
// into its current part [from, to] of the whole bar, so nested steps can share
// one bar. A false result of any report means that the user cancelled.
class CBackgrWorkProt : public QObject
{
    Q_OBJECT
public:
    CBackgrWorkProt() = default;
    ~CBackgrWorkProt() override = default;

    // Shows or passes on a mapped progress value; false when cancelled.
    virtual bool progress(double value) = 0;

    bool setProgress(double x);
    bool poll();

    void getRange(double& from, double& to) const;
    void setRange(double a, double b);
    void setStepRange(int step, int count, double a, double b);
    void setSubRange(double subFrom, double subTo, double a, double b);

    double current() const { return m_current; }

protected:
    double m_from = 0.0;
    double m_to = 1.0;
    double m_current = 0.0;
};
