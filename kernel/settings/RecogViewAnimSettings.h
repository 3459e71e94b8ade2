#pragma once

#include <QMetaType>
#include <climits>

// How far the view's introduction has revealed its layers. The default is
// the fully revealed state; a new view starts from hidden(). A plain value.
class RecogViewAnimSettings
{
public:
    RecogViewAnimSettings() = default;

    // Nothing revealed yet and the introduction not played.
    static RecogViewAnimSettings hidden()
    {
        RecogViewAnimSettings s;
        s.complete = false;
        s.beatsShown = -1;
        s.tonesShown = 0.0;
        s.introPlayed = false;
        return s;
    }

    // Everything revealed; introPlayed stays.
    void revealAll()
    {
        complete = true;
        beatsShown = INT_MAX;
        tonesShown = 1.0;
    }

    bool operator==(const RecogViewAnimSettings& o) const
    {
        return complete == o.complete && beatsShown == o.beatsShown && tonesShown == o.tonesShown
            && introPlayed == o.introPlayed;
    }
    bool operator!=(const RecogViewAnimSettings& o) const { return !(*this == o); }

    bool complete = true;       // all layers fully revealed
    int beatsShown = INT_MAX;   // beat elements revealed so far; INT_MAX all, -1 none
    double tonesShown = 1.0;    // reveal level of the tone boxes, 0..1
    bool introPlayed = false;   // the introduction has run for this view
};

Q_DECLARE_METATYPE(RecogViewAnimSettings)
