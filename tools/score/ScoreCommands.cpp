/*
 * Holds the table of subcommands and carries out two of them, info and save, which need no view.
 * The lookup by name and the usage text both read that one table, so an entry added there is found
 * and listed without further work. Both commands check their arguments first, open the score
 * through the library, write their results to out and close the document before they return.
 */
#include "ScoreCommands.h"

#include "ScoreSummary.h"

#include "api/Zoreduv.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QDir>
#include <QFileInfo>
#include <QVector>

namespace {

// Reports a failure: the reason on err, exit code 1.
int scoreCommandFail(ScoreCommandContext& context, const QString& reason)
{
    context.err << "ondivo_score: " << reason << '\n';
    context.err.flush();
    // The code is returned here so that a command can report and leave in one statement;
    // scoreCommandOpen drops it and signals the failure with null instead.
    return 1;
}

// Opens a score as the library's hosts do; null with the reason reported.
ZoreduvDoc* scoreCommandOpen(ScoreCommandContext& context, const QString& path)
{
    // isFile() is false for a folder as well as for a missing path, so neither reaches the
    // library.
    if (!QFileInfo(path).isFile()) {
        scoreCommandFail(context, QStringLiteral("%1: no such file").arg(path));
        return nullptr;
    }
    ZoreduvDoc* doc = context.library.openDoc(path);
    if (!doc) {
        // The library may leave its error text empty; the fallback keeps the printed line from
        // ending after the tool's name.
        QString reason = context.library.lastError();
        if (reason.isEmpty())
            reason = QStringLiteral("%1 could not be opened").arg(path);
        scoreCommandFail(context, reason);
    }
    return doc;
}

} // namespace

const QVector<ScoreCommand>& scoreCommands()
{
    // Built on the first call and kept until the program ends, which is why findScoreCommand may
    // hand out pointers into it.
    static const QVector<ScoreCommand> commands = {
        { "info", "FILE",
          "Opens a score (score file, older score formats, MusicXML) and prints its systems, staves, bars, "
          "voices and objects by kind.",
          scoreCommandInfo },
        { "save", "FILE OUT [--force]",
          "Opens a score and saves it as OUT, the kind by OUT's extension (.zrdx, .musicxml, .xml, .mxl, or .zrd "
          "for the older score stream). "
          "An existing OUT is replaced only with --force.",
          scoreCommandSave },
        { "open", "[--edit] FILE",
          "Shows a score in a small window with a score view: page mode, zoom and colour mode; --edit allows "
          "every interaction and keyboard input (notes, lyrics, held-letter corrections) and adds a file menu "
          "(saving back to FILE, Ctrl+S) and an editing menu (undo, redo, automatic enlargement of stave distances).",
          scoreCommandOpenWindow },
        { "render", "FILE --page N --png OUT [--edit-marks]",
          "Writes page N (from 1) of a score as a PNG picture of the printed page, as the PDF shows it; "
          "--edit-marks shows it as the view does while editing (colour bars, voice colours, margin handles).",
          scoreCommandRender },
        { "pdf", "FILE OUT",
          "Writes every page of a score into the PDF file OUT.",
          scoreCommandPdf },
    };
    return commands;
}

const ScoreCommand* findScoreCommand(const QString& name)
{
    // The name must match exactly, letter case included: "Info" finds nothing and gives null. The
    // caller does not own the entry it gets.
    for (const ScoreCommand& command : scoreCommands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString scoreToolUsage()
{
    QString text = QStringLiteral("Usage: ondivo_score [--verbose] COMMAND ARGUMENTS\n\nCommands:\n");
    for (const ScoreCommand& command : scoreCommands()) {
        // One arg() call with three texts fills the places in a single pass, so a "%1" inside a
        // help text would stay as it is.
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(command.name), QLatin1String(command.arguments), QLatin1String(command.help));
    }
    text += QStringLiteral("\n--verbose writes the score library's diagnostics to standard error.\n"
                           "Errors go to standard error; the exit code is then 1.\n");
    return text;
}

int scoreCommandInfo(ScoreCommandContext& context)
{
    if (context.args.size() != 1)
        return scoreCommandFail(context, QStringLiteral("info takes one file (ondivo_score info FILE)"));
    const QString path = context.args.front();
    ZoreduvDoc* doc = scoreCommandOpen(context, path);
    if (!doc)
        return 1;
    // The score is reached through the document, so everything read from it has to be printed
    // before closeDoc.
    const Score* score = ZoreduvDoc::score(doc);
    context.out << "file: " << path << '\n' << "kind: " << score->fileType << '\n'
                << ScoreSummary::of(*score).text();
    context.out.flush();
    context.library.closeDoc(doc);
    return 0;
}

int scoreCommandSave(ScoreCommandContext& context)
{
    QStringList args = context.args;
    // removeAll takes the switch out wherever it stands and however often, so "a.zrd --force
    // b.zrdx" leaves exactly the two names the next check wants.
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    if (args.size() != 2)
        return scoreCommandFail(context, QStringLiteral("save takes a file and a target (ondivo_score save FILE OUT)"));
    const QString path = args.at(0);
    const QString target = args.at(1);
    // Judged from the name alone, before the score is loaded, so an unusable target is refused
    // early.
    const int kind = scoreKindForSavePath(target);
    if (kind < 0) {
        return scoreCommandFail(
            context, QStringLiteral("%1: unknown kind of file to save (use .zrdx, .musicxml, .xml, .mxl or .zrd)").arg(target));
    }
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && !force)
        return scoreCommandFail(context, QStringLiteral("%1 exists; give --force to replace it").arg(target));
    // Canonical paths resolve links and relative parts, so "a.zrdx" and "./a.zrdx" count as the
    // same file even with --force. Both files must exist for this: the canonical path of a missing
    // file is empty, and two empty ones would compare equal.
    if (targetInfo.exists() && QFileInfo(path).exists()
        && targetInfo.canonicalFilePath() == QFileInfo(path).canonicalFilePath())
        return scoreCommandFail(context, QStringLiteral("%1: the target is the file being read").arg(target));
    if (!targetInfo.absoluteDir().exists())
        return scoreCommandFail(context, QStringLiteral("%1: the folder does not exist").arg(target));

    // The checks above can simply return because nothing is open yet; from here on each way out
    // has to close the document.
    ZoreduvDoc* doc = scoreCommandOpen(context, path);
    if (!doc)
        return 1;
    int lost = 0;
    const bool ok = context.library.saveDoc(doc, target, Zoreduv::filetypezovadav(kind), &lost, true, true);
    if (!ok) {
        // Fetched before closeDoc, so the reason does not depend on what closing does to the
        // library's last error.
        QString reason = context.library.lastError();
        if (reason.isEmpty())
            reason = QStringLiteral("%1 could not be saved").arg(target);
        context.library.closeDoc(doc);
        return scoreCommandFail(context, reason);
    }
    context.out << "saved: " << target << '\n';
    // Losses do not make the save a failure: they are listed on out and the exit code stays 0.
    if (lost > 0) {
        context.out << "lost objects: " << lost << '\n';
        // What was not kept, by kind ("2 Probenziffern (als Text)").
        for (const QString& kind : context.library.lastSaveLosses())
            context.out << "  " << kind << '\n';
    }
    context.out.flush();
    context.library.closeDoc(doc);
    return 0;
}
