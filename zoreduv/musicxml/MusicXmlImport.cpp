/*
 * Runs one import on a converter of its own and turns the converter's result code into 0 or 1 with
 * an error text.
 */
#include "musicxml/MusicXmlImport.h"

#include "musicxml/M2M.h"

#include <QDebug>

int MusicXMLImport_(const QString& inPath, const QString& outFolder, int pageWidth, int pageHeight, QString& error,
                    QStringList* warnings, QVector<QPair<QString, int>>* losses)
{
    M2M converter;
    qDebug() << "MusicXMLImport_ infile" << inPath << "outdir" << outFolder << "pagesize X" << pageWidth << "Y"
             << pageHeight;
    const int code = converter.handleFile(inPath, outFolder, pageWidth, pageHeight);
    // Copied before the code is tested, so a failed import hands them out too.
    if (warnings)
        *warnings = converter.warnings();
    if (losses)
        *losses = converter.losses();
    if (code == M2M::Ok) {
        qDebug() << "MusicXMLImport_ successful";
        return 0;
    }
    // Both places are filled in one pass, so a %2 within the path stays as it is.
    error = QStringLiteral("Could not read file %1: %2").arg(inPath, M2M::reasonText(code, converter.errorText()));
    qDebug().noquote() << "MusicXMLImport_ ERROR:" << error;
    return 1;
}
