#pragma once

#include "zoreduv_global.h"

#include <QObject>

class Score;

// The exported gallery interface of one score; made and deleted by its score.
class ZOREDUV_EXPORT ZoreduvGallery : public QObject
{
    Q_OBJECT

public:
    explicit ZoreduvGallery(Score* score);
    ~ZoreduvGallery() override;

    Score* score() const { return m_score; }

signals:
    void si_changed();

private:
    Score* m_score;   // not owned
};
