// Writes the built-in arrangement scores into a folder: one score file
// "<name>-<language>.zrdx" per arrangement and language of the table
// (BuiltInTemplateTable), saved through VoiceTable::saveTemplate without
// voice data, and the resource file "templates.qrc" that lists them under
// the prefix "/kernel/recogDoc/templates". Runs headless as a build step.
//
//   ondivo_make_templates <output folder>
//
// Exit code 0 on success, 1 with a message on standard error.

#include "BuiltInTemplateTable.h"

#include "document/VoiceTable.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

namespace {

// The score library's debug trace would bury the build's output: only
// warnings and worse reach standard error.
void makeTemplatesMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int makeTemplatesFail(const QString& message)
{
    std::fprintf(stderr, "ondivo_make_templates: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The score library needs a GUI application object, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(makeTemplatesMessages);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return makeTemplatesFail(QStringLiteral("usage: ondivo_make_templates <output folder>"));
    const QDir folder(args.at(1));
    if (!folder.mkpath(QStringLiteral(".")))
        return makeTemplatesFail(QStringLiteral("cannot create folder '%1'").arg(folder.path()));

    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/kernel/recogDoc/templates\">\n");
    for (const BuiltInTemplate& templ : builtInTemplates()) {
        for (const QString& language : builtInTemplateLanguages(templ)) {
            VoiceTable table;
            QString error;
            if (!builtInTemplateTable(templ, language, table, error))
                return makeTemplatesFail(error);
            const QString fileName = QLatin1String(templ.name) + QLatin1Char('-') + language + QStringLiteral(".zrdx");
            if (!table.saveTemplate(folder.filePath(fileName), false, error))
                return makeTemplatesFail(QStringLiteral("%1: %2").arg(fileName, error));
            qrc += QStringLiteral("    <file>%1</file>\n").arg(fileName);
        }
    }
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");

    QSaveFile file(folder.filePath(QStringLiteral("templates.qrc")));
    if (!file.open(QIODevice::WriteOnly) || file.write(qrc.toUtf8()) < 0 || !file.commit())
        return makeTemplatesFail(QStringLiteral("cannot write '%1': %2").arg(file.fileName(), file.errorString()));
    return 0;
}
