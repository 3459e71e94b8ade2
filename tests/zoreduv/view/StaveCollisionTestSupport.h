#pragma once

#include <QObject>
#include <QVector>

#include <functional>

class ZoreduvView;

// Stave collisions made up by a test and recorded on the page items when a
// page has been drawn, as the item builders' collision search would: a rule
// names the upper stave of a two-stave pair and the extra distance (the upper
// stave's distance below plus the lower stave's distance above) from which
// on the staves are free. Depends on the staves' current distances only.
class StaveCollisionRules : public QObject
{
public:
    struct Rule
    {
        int system;
        int stave;    // upper stave; the lower one is the next stave of the system
        int needed;   // extra distance that ends the collision
    };

    StaveCollisionRules() = default;
    // Records on the pages this view draws from now on.
    void watch(ZoreduvView* view);
    // Catches every score view made from now on (a view the code under test makes itself).
    void watchNewViews();

    QVector<Rule> rules;
    int pagesDrawn = 0;
    // Called after each drawn page has got its records.
    std::function<void(ZoreduvView*, int)> afterDraw;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record(ZoreduvView* view, int page);
    QVector<ZoreduvView*> m_watched;
};
