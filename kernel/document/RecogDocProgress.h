#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVector>

class CBackgrWorkGroup;
class CBackgrWorkProt;

// The progress display of one loading run of a transcription document: a
// background-work group of the kernel (empty title) with one protocol per
// step. Without a kernel or a connected display every protocol is null and
// the steps run without progress. The group is finished and deleted by
// close() or at the latest by the destructor.
class RecogDocProgress
{
public:
    // Asks the kernel for the group and adds the steps (key, translated
    // title) in order, then starts it.
    explicit RecogDocProgress(const QVector<QPair<QString, QString>>& steps);
    ~RecogDocProgress();
    RecogDocProgress(const RecogDocProgress&) = delete;
    RecogDocProgress& operator=(const RecogDocProgress&) = delete;

    // The protocol of step i; null without a group or after close().
    CBackgrWorkProt* prot(int i) const;
    void close();

    // Ends a step: its whole bar reached (nothing for null).
    static void finishStep(CBackgrWorkProt* prot);

private:
    CBackgrWorkGroup* m_group = nullptr;
    QVector<CBackgrWorkProt*> m_prots;
};
