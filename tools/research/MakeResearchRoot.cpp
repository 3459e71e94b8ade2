// Writes a research root from our own material, for trying out the research
// mode and for the tests: ondivo_make_research_root FOLDER [--synth-set NAME].
// The folder then goes into config/forschung.ini as "datasetRoot".

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include "ResearchRootWriter.h"

// Returns 2 for refused arguments, 1 when writing fails, and 0 on success or after the help text.
// The arguments are checked completely before makeRoot touches the disk.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);

    ResearchRoot::RootLayout layout;
    QString folder;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            out << "Usage: ondivo_make_research_root FOLDER [--synth-set NAME]\n"
                   "Writes a research root (MusicNet, Synth, Div and data folders) into FOLDER.\n"
                   "  --synth-set NAME  name of the Synth set (default " << layout.synthSet << ")\n";
            return 0;
        }
        // Advancing i consumes the name, whatever it looks like. As the last argument the option
        // has no name: it misses this branch, is no folder because of its '-', and ends as
        // unknown.
        if (arg == QLatin1String("--synth-set") && i + 1 < args.size()) {
            layout.synthSet = args.at(++i);
        } else if (!arg.startsWith(QLatin1Char('-')) && folder.isEmpty()) {
            // Only the first plain argument gets here; a second one is reported as unknown.
            folder = arg;
        } else {
            err << "ondivo_make_research_root: unknown argument '" << arg << "' (see --help)\n";
            return 2;
        }
    }
    if (folder.isEmpty()) {
        err << "ondivo_make_research_root: no folder given (see --help)\n";
        return 2;
    }
    // The name is joined with '_' in names such as Synth_Set1_001, where a further '_' would blur
    // the parts; '/' and '..' have a meaning in paths. An empty name can come from an empty
    // argument.
    if (layout.synthSet.isEmpty() || layout.synthSet.contains(QLatin1Char('/'))
        || layout.synthSet.contains(QLatin1Char('_')) || layout.synthSet.contains(QLatin1String(".."))) {
        err << "ondivo_make_research_root: the set name must not be empty nor hold '/', '_' or '..'\n";
        return 2;
    }

    QString error;
    if (!ResearchRoot::makeRoot(folder, layout, &error)) {
        err << "ondivo_make_research_root: " << error << '\n';
        return 1;
    }
    // Printed from the same layout that makeRoot used, so the names match the sets written.
    out << "Research root written to " << folder << "\n"
        << "config/forschung.ini:\n  forschung=true\n  datasetRoot=" << folder << "\n  synthSet=" << layout.synthSet
        << "\nNames: Synth_" << layout.synthSet << '_' << layout.itemId << ", Div_" << layout.divSet << '_'
        << layout.itemId << ", MusicNet_" << layout.musicNetTrainId << ", MusicNet_" << layout.musicNetTestId << "\n";
    return 0;
}
