/*
 * Checks how a fraction of work done travels from setProgress() through the current part range to
 * the virtual progress(), and how the bool coming back carries a cancel request to the caller. A
 * recording subclass exposes the mapped values; the other tests put a throttled signal, a progress
 * dialog and a group dialog with one bar per step at the receiving end. The group is used in a
 * fixed order: newProt() for the steps, start() to show the dialog, finish() to remove it. The
 * dialog tests also require that no override cursor is left behind.
 */
#include "backgrwork/BackgrWorkGroupDlg.h"
#include "backgrwork/CBackgrWorkGroupDlg.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "backgrwork/CBackgrWorkProtDlg.h"
#include "backgrwork/CBackgrWorkProtWorker.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Records what reaches the protocol's output.
class RecordingProt : public CBackgrWorkProt
{
public:
    // The value is stored even when the answer is false, so a cancelled poll() still leaves an
    // entry.
    bool progress(double value) override
    {
        values.push_back(value);
        return !cancelled;
    }
    std::vector<double> values;
    bool cancelled = false;
};

struct RangeCase
{
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*apply)(CBackgrWorkProt&);
    double from;
    double to;
};

} // namespace

TEST(CBackgrWorkProt, RangeSetters)
{
    // The step arguments are index, count and the range to divide: step 1 of 4 in 0..0.8 is 0.2
    // wide and covers 0.2..0.4. Index 5 of 3 becomes 2, the last step. The sub-range row maps 0.5
    // to 0.2 + 0.5 * 0.4 = 0.4.
    const std::vector<RangeCase> cases = {
        {"reversed range is ordered", [](CBackgrWorkProt& p) { p.setRange(0.8, 0.2); }, 0.2, 0.8},
        {"range is clamped", [](CBackgrWorkProt& p) { p.setRange(-1, 2); }, 0.0, 1.0},
        {"NaN counts as 0", [](CBackgrWorkProt& p) { p.setRange(std::nan(""), 0.5); }, 0.0, 0.5},
        {"step index is limited", [](CBackgrWorkProt& p) { p.setStepRange(5, 3, 0, 1); }, 2.0 / 3.0, 1.0},
        {"zero steps count as one", [](CBackgrWorkProt& p) { p.setStepRange(0, 0, 0.2, 0.4); }, 0.2, 0.4},
        {"middle step", [](CBackgrWorkProt& p) { p.setStepRange(1, 4, 0.0, 0.8); }, 0.2, 0.4},
        {"sub-range of a part", [](CBackgrWorkProt& p) { p.setSubRange(0.5, 1, 0.2, 0.6); }, 0.4, 0.6},
        {"setters are absolute",
         [](CBackgrWorkProt& p) {
             // If the second call were nested in this range, the result would be 0.5..0.55 instead
             // of 0..0.5.
             p.setRange(0.5, 0.6);
             p.setSubRange(0, 0.5, 0, 1);
         },
         0.0, 0.5},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingProt prot;
        c.apply(prot);
        // -1 can't be a valid bound, so an output that getRange() left unset would fail the
        // comparison.
        double from = -1, to = -1;
        prot.getRange(from, to);
        EXPECT_NEAR(from, c.from, 1e-12);
        EXPECT_NEAR(to, c.to, 1e-12);
    }
}

TEST(CBackgrWorkProt, ProgressIsMappedIntoThePartAndPollRepeatsIt)
{
    RecordingProt prot;
    prot.setRange(0.5, 1.0);
    EXPECT_TRUE(prot.setProgress(0.5));
    EXPECT_TRUE(prot.setProgress(2.0));
    // NaN counts as 0 and therefore reports the start of the part, 0.5; the 2.0 before it is
    // limited to 1 and reports the end.
    EXPECT_TRUE(prot.setProgress(std::numeric_limits<double>::quiet_NaN()));
    prot.cancelled = true;
    EXPECT_FALSE(prot.poll());
    ASSERT_EQ(prot.values.size(), 4u);
    EXPECT_DOUBLE_EQ(prot.values[0], 0.75);
    EXPECT_DOUBLE_EQ(prot.values[1], 1.0);
    EXPECT_DOUBLE_EQ(prot.values[2], 0.5);
    EXPECT_DOUBLE_EQ(prot.values[3], 0.5);
}

TEST(CBackgrWorkProtWorker, SignalIsThrottledButFirstAndLastGetThrough)
{
    CBackgrWorkProtWorker prot;
    QSignalSpy spy(&prot, &CBackgrWorkProtWorker::si_progressChanged);
    EXPECT_TRUE(prot.progress(0.1));
    EXPECT_TRUE(prot.progress(0.2));
    EXPECT_TRUE(prot.progress(0.3));
    EXPECT_TRUE(prot.progress(1.0));
    EXPECT_TRUE(prot.progress(1.0));
    // 0.1 passes as the first value and 1.0 as the last; 0.2 and 0.3 are held back, and the
    // repeated 1.0 is not signalled again.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_DOUBLE_EQ(spy.at(0).at(0).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(spy.at(1).at(0).toDouble(), 1.0);
}

TEST(CBackgrWorkProtWorker, CancelFromGuiThreadStopsWorker)
{
    CBackgrWorkProtWorker prot;
    // Atomic because the worker thread increments it while this thread reads it.
    std::atomic<int> steps{0};
    QThread* worker = QThread::create([&] {
        while (prot.setProgress(0.5))
            ++steps;
    });
    worker->start();
    // Ten steps prove that the loop is running before the cancel arrives.
    while (steps.load() < 10)
        QThread::msleep(1);
    prot.cancel();
    EXPECT_TRUE(worker->wait(5000));
    delete worker;
    EXPECT_TRUE(prot.wasCanceled());
    EXPECT_FALSE(prot.poll());
}

TEST(CBackgrWorkProtDlg, MapsProgressToDialogAndReportsCancel)
{
    QWidget parent;
    auto* prot = new CBackgrWorkProtDlg(&parent, QString());
    QProgressDialog* dialog = prot->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelText(), QStringLiteral("In Arbeit..."));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Bitte warten"));
    // The fraction is scaled by 10000, so 0.5 appears as 5000.
    EXPECT_EQ(dialog->maximum(), 10000);
    EXPECT_TRUE(prot->progress(0.5));
    EXPECT_EQ(dialog->value(), 5000);
    dialog->cancel();
    EXPECT_FALSE(prot->progress(0.6));
    delete prot;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CBackgrWorkGroupDlg, StepsShowPercentAndCancelStaysOpenUntilFinish)
{
    QWidget parent;
    CBackgrWorkGroupDlg group(&parent, QStringLiteral("Analyse"));
    CBackgrWorkProt* spectrum = group.newProt(QStringLiteral("SPEC"), QStringLiteral("Berechne Spektrum..."));
    CBackgrWorkProt* carpet = group.newProt(QStringLiteral("CARPET"), QStringLiteral("Teppich..."));
    EXPECT_TRUE(spectrum->setProgress(0.3)); // before start: nothing shown, never cancelled
    group.start();
    BackgrWorkGroupDlg* dialog = group.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->bar(0)->format(), QStringLiteral("  Berechne Spektrum..."));

    EXPECT_TRUE(spectrum->setProgress(0.0));
    EXPECT_EQ(dialog->label(0)->text(), QStringLiteral("0%"));
    // 0.999 rounds to 100 but is not finished: text, no icon.
    QThread::msleep(60);
    EXPECT_TRUE(carpet->setProgress(0.999));
    EXPECT_EQ(dialog->bar(1)->value(), 100);
    EXPECT_EQ(dialog->label(1)->text(), QStringLiteral("100%"));
    EXPECT_TRUE(carpet->setProgress(1.0));
    EXPECT_TRUE(dialog->label(1)->text().isEmpty());

    // reject() counts as a cancel request and does not close the dialog; from then on even a final
    // 1.0 is answered with false.
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(spectrum->setProgress(1.0));
    group.finish();
    EXPECT_EQ(group.dialog(), nullptr);
    EXPECT_TRUE(spectrum->setProgress(0.5)); // detached from the dialog
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CBackgrWorkGroupDlg, GroupSurvivesItsParentWindow)
{
    // On the heap, so that the parent can be destroyed while the group is still running.
    auto* parent = new QWidget;
    CBackgrWorkGroupDlg group(parent, QString());
    CBackgrWorkProt* step = group.newProt(QStringLiteral("A"), QStringLiteral("a"));
    group.start();
    delete parent; // takes the dialog with it
    EXPECT_EQ(group.dialog(), nullptr);
    // The step outlives the dialog, and losing the window does not count as a cancel.
    EXPECT_TRUE(step->setProgress(1.0));
    group.finish();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
