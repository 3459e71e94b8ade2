/*
 * Turns a research name into a dataset, an id and a data folder below the research root. resolve
 * works in stages: the prefix selects the dataset, the sub-folder and id are checked as path
 * parts, the folder is determined, and the finished base path is compared with the root. The part
 * check has to come before the MusicNet lookup, which probes the disk with the id.
 */
#include "document/research/ResearchItem.h"

#include <QDir>
#include <QStringList>

#include "document/research/MusicDataset.h"
#include "document/research/MusicNet.h"

namespace {

// Each part has to stay a single path component. The backslash and colon matter on Windows as
// separator and drive mark; ".." is refused anywhere, so "a..b" fails too.
bool researchItemPartIsSafe(const QString& part)
{
    return !part.contains(QLatin1Char('/')) && !part.contains(QLatin1Char('\\')) && !part.contains(QLatin1Char(':'))
           && !part.contains(QLatin1String(".."));
}

// Whether path, cleaned, is root itself or lies below it.
bool researchItemLiesUnder(const QString& path, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    if (cleanPath == cleanRoot)
        return true;
    // The closing slash stops a sibling from matching: with root /r/set, the path /r/set2/x is no
    // match. A root of "/" already ends in one.
    const QString prefix = cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
    return cleanPath.startsWith(prefix);
}

} // namespace

QString ResearchItem::musicNetDir(const QString& root)
{
    return root + QStringLiteral("/MusicNet/musicnet");
}

QString ResearchItem::tonesPath() const
{
    return basePath() + (dataset == MusicNetEMSet ? QStringLiteral("-em.tones") : QStringLiteral(".tones"));
}

bool ResearchItem::resolve(const QString& name, const QString& root, ResearchItem& item, QString& error)
{
    if (root.trimmed().isEmpty()) {
        error = tr("Für den Forschungs-Namen '%1' ist kein Forschungs-Ordner eingestellt "
                   "(Eintrag 'datasetRoot' in forschung.ini).")
                    .arg(name);
        return false;
    }

    // Filled locally and copied to item only at the end, which leaves item unchanged on each
    // failure.
    ResearchItem result;
    result.name = name;
    const QStringList fields = name.split(QLatin1Char('_'));
    result.subDir = fields.size() > 1 ? fields.at(1) : QString();

    auto afterSubDir = [&](const QString& prefix) {
        // Skips prefix, sub-folder and the "_" after it, so the id may itself contain "_". For
        // "Synth_Lakh1_a_b" that is 6 + 5 + 1 = 12, leaving "a_b"; "Synth_Lakh1" has only 11
        // characters and gives an empty id.
        const int skip = prefix.size() + result.subDir.size() + 1;
        return skip <= name.size() ? name.mid(skip) : QString();
    };

    QString setDir;
    if (name.startsWith(QLatin1String("MusicNet_"))) {
        result.dataset = MusicNetSet;
        result.id = name.mid(9);
        // The second field is part of the id here and no folder, so it must not remain as
        // sub-folder.
        result.subDir.clear();
    } else if (name.startsWith(QLatin1String("MusicNetEM_"))) {
        result.dataset = MusicNetEMSet;
        result.id = name.mid(11);
        result.subDir.clear();
    } else if (name.startsWith(QLatin1String("Synth_"))) {
        result.dataset = SynthSet;
        result.id = afterSubDir(QStringLiteral("Synth_"));
        setDir = root + QStringLiteral("/Synth");
    } else if (name.startsWith(QLatin1String("Div_"))) {
        result.dataset = DivSet;
        result.id = afterSubDir(QStringLiteral("Div_"));
        setDir = root + QStringLiteral("/Div");
    } else {
        result.dataset = OwnSet;
        result.id = name;
        result.subDir.clear();
        result.dataDir = root + QStringLiteral("/data");
    }

    if (!researchItemPartIsSafe(result.subDir) || !researchItemPartIsSafe(result.id)) {
        error = tr("Der Forschungs-Name '%1' ist ungültig: Ordner und Kennung dürfen weder '/', '\\', ':' "
                   "noch '..' enthalten.")
                    .arg(name);
        return false;
    }

    if (result.isMusicNet()) {
        QString dirError;
        // The audio file decides the folder, for MusicNetEM names too. Passing dirError turns an
        // unknown id into a message instead of a fatal error.
        result.dataDir = MusicNet(musicNetDir(root)).dirForID(result.id, false, &dirError);
        if (result.dataDir.isEmpty()) {
            error = dirError;
            return false;
        }
    } else if (!setDir.isEmpty()) {
        // setDir is set only for Synth and Div names; other names outside MusicNet keep the data
        // folder assigned above.
        result.dataDir = MusicDataset(setDir).dirForID(result.subDir);
    }

    if (!researchItemLiesUnder(result.basePath(), root)) {
        error = tr("Der Forschungs-Name '%1' führt aus dem Forschungs-Ordner hinaus.").arg(name);
        return false;
    }
    item = result;
    return true;
}
