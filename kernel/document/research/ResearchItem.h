#pragma once

#include <QCoreApplication>
#include <QString>

// Where a research name leads: its dataset, item id, sub-folder and data
// folder below the research root (entry "datasetRoot" of forschung.ini).
//
//   "MusicNet_<id>"          <root>/MusicNet/musicnet, the folder holding <id>.wav
//   "MusicNetEM_<id>"        as MusicNet, notes from <id>-em.tones
//   "Synth_<sub>_<id>"       <root>/Synth/<sub>
//   "Div_<sub>_<id>"         <root>/Div/<sub>
//   anything else            <root>/data, the whole name as id
//
// The sub-folder is the second field of the name split at every "_". A name
// becomes a path only when its sub-folder and id hold no "/", "\", ":" or
// ".." and the cleaned base path lies below the root; otherwise it is refused
// with a message and nothing on disk is touched.
class ResearchItem
{
    Q_DECLARE_TR_FUNCTIONS(ResearchItem)

public:
    enum Dataset { MusicNetSet, MusicNetEMSet, SynthSet, DivSet, OwnSet };

    // Fills item from name below root. False with error set (item unchanged)
    // when there is no root, the name is refused, or a MusicNet id lies in
    // none of the dataset's folders.
    static bool resolve(const QString& name, const QString& root, ResearchItem& item, QString& error);

    // The MusicNet dataset folder below a research root.
    static QString musicNetDir(const QString& root);

    Dataset dataset = OwnSet;
    QString name;
    QString id;
    QString subDir;
    QString dataDir;

    // dataDir + "/" + id: the item's files are this plus a suffix.
    QString basePath() const { return dataDir + QLatin1Char('/') + id; }
    // The reference note file: base + "-em.tones" for MusicNetEM names,
    // else base + ".tones".
    QString tonesPath() const;
    bool isMusicNet() const { return dataset == MusicNetSet || dataset == MusicNetEMSet; }
};
