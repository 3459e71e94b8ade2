#pragma once

#include "zoreduv_global.h"

#include <QObject>
#include <QStringList>

class Score;

// The exported template and layout interface of one score; made and deleted by its score.
class ZOREDUV_EXPORT ZoreduvLayout : public QObject
{
    Q_OBJECT

public:
    explicit ZoreduvLayout(Score* score);
    ~ZoreduvLayout() override;

    Score* score() const { return m_score; }

    // True while a single part of the voice extraction is shown (the layout's single-part flag).
    bool isSinglePartMode() const;
    // Whether the stave layout staff is a harmonic staff (read from the score's layout).
    bool isStaffHarmonic(int staff) const;
    // The descriptions of the score's stave layouts, in staff order.
    QStringList staffDescrs() const;

signals:
    // The layout changed; nReason tells what (1: a change of the score).
    void si_changed(int nReason);

private:
    Score* m_score;   // not owned
};
