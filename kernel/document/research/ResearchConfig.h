#pragma once

#include <QString>

// The research mode's settings of config/forschung.ini: the switch
// "forschung", the research root "datasetRoot" (a relative folder counts
// from the file's folder; empty: no root, names needing one are refused) and
// the Synth set of user action 1, "synthSet" (empty: the action does
// nothing).
struct ResearchConfig
{
    bool enabled = false;
    QString datasetRoot;
    QString synthSet;

    // A missing file or entry gives the defaults.
    static ResearchConfig read(const QString& iniPath);
};
