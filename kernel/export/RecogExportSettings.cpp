/*
 * Holds, compares and stores the choices for a score export, and maps file formats to suffixes,
 * file filters and library types through one table. A file type is identified by the pair of
 * format and subformat; the subformat is remembered separately for each format. clampedHarmVoice
 * and clampedMargins return usable values for a build and leave the stored fields unchanged.
 */
#include "export/RecogExportSettings.h"

#include "app/App.h"
#include "document/RecogDoc.h"
#include "serializer/SerializeWhole.h"

#include <algorithm>
#include <cmath>

namespace {

// One row of the file type table, with format and subformat as its key. translated says whether
// filter passes through tr or is used as it stands; a libraryType of -1 is also what
// libraryFileType returns for an unknown pair.
struct RecogExportSettings_FileType
{
    int format;
    int subformat;
    const char* extension;
    const char* filter;
    bool translated;
    int libraryType;
};

// takeExtension uses the first row whose extension fits. The order does not matter at present,
// because no extension here ends with another: ".musicxml" does not end with ".xml", as the dot is
// missing.
const RecogExportSettings_FileType RecogExportSettings_types[] = {
    {0, 0, ".zrdx", "Zovadav (*.zrdx)", false, 10},
    {1, 0, ".musicxml", "MusicXML (*.musicxml)", false, 80},
    {1, 1, ".mxl", QT_TRANSLATE_NOOP("RecogExportSettings", "MusicXML gepackt (*.mxl)"), true, 81},
    {1, 2, ".xml", QT_TRANSLATE_NOOP("RecogExportSettings", "MusicXML veraltet (*.xml)"), true, 80},
    {2, 0, ".pdf", "PDF (*.pdf)", false, -1},
};

const RecogExportSettings_FileType* RecogExportSettings_type(int format, int subformat)
{
    for (const RecogExportSettings_FileType& type : RecogExportSettings_types)
        if (type.format == format && type.subformat == subformat)
            return &type;
    return nullptr;
}

int RecogExportSettings_round(double x)
{
    // Halves go up for negative numbers too: 2.5 gives 3 and -2.5 gives -2.
    return int(std::floor(x + 0.5));
}

} // namespace

RecogExportSettings::RecogExportSettings()
{
    const App* app = App::instance();
    fileName = (app ? app->documentsDir() : QString()) + QStringLiteral("/XXX");
    title = tr("Titel");
}

bool RecogExportSettings::operator==(const RecogExportSettings& other) const
{
    // Path and file type affect only the delivery, so they are compared here and not in sameScore;
    // changing them causes no rebuild.
    return fileName == other.fileName && format == other.format && subformats == other.subformats &&
           sameScore(other, false);
}

bool RecogExportSettings::sameScore(const RecogExportSettings& other, bool ignoreTransposition) const
{
    // A setting that influences the build must be listed here, or RecogExport would keep showing
    // the cached score after it changed.
    return title == other.title && pageWidth == other.pageWidth && pageHeight == other.pageHeight &&
           margins == other.margins && landscape == other.landscape && pageNumbers == other.pageNumbers &&
           barNumbers == other.barNumbers && fillUniform == other.fillUniform &&
           barsPerSystem == other.barsPerSystem && sysDistTop == other.sysDistTop &&
           sysDistBetween == other.sysDistBetween && harmonies == other.harmonies && harmVoice == other.harmVoice &&
           harmDir == other.harmDir && harmAddDist == other.harmAddDist && harmSize == other.harmSize &&
           harmOnlyChanges == other.harmOnlyChanges &&
           (ignoreTransposition || harmTransposed == other.harmTransposed) && tempoDynamic == other.tempoDynamic;
}

int RecogExportSettings::currentSubformat() const
{
    return format >= 0 && format < subformats.size() ? subformats.at(format) : 0;
}

QString RecogExportSettings::filePath() const
{
    if (fileName.isEmpty())
        return QString();
    return fileName + extension(format, currentSubformat());
}

void RecogExportSettings::takeExtension()
{
    for (const RecogExportSettings_FileType& type : RecogExportSettings_types) {
        const QString ext = QLatin1String(type.extension);
        // "Song.MXL" becomes the name "Song" with format 1 and subformat 1. If no row fits, name
        // and format stay as they are.
        if (!fileName.endsWith(ext, Qt::CaseInsensitive))
            continue;
        fileName.chop(ext.size());
        format = type.format;
        // The list may be shorter than the format index, so it is extended before the write.
        if (subformats.size() < formatCount)
            subformats.resize(formatCount);
        subformats[format] = type.subformat;
        return;
    }
}

int RecogExportSettings::clampedHarmVoice(const RecogDoc& doc) const
{
    // The lower limit is applied last: without voices the inner minimum is at most -1 and the
    // result is still 0.
    return std::max(0, std::min(harmVoice, doc.voiceTable().voiceCount() - 1));
}

QMargins RecogExportSettings::clampedMargins() const
{
    QMargins m = margins;
    const int w = RecogExportSettings_round(effectivePageWidth());
    const int h = RecogExportSettings_round(effectivePageHeight());
    // Margins that use up the page are replaced by equal ones that leave about 200 units: at width
    // 21000, margins of 12000 and 9000 both become 10400. On very small pages they become 0. Width
    // and height are checked separately.
    if (m.left() + m.right() >= w) {
        const int side = std::max(0, w / 2 - 100);
        m.setLeft(side);
        m.setRight(side);
    }
    if (m.top() + m.bottom() >= h) {
        const int side = std::max(0, h / 2 - 100);
        m.setTop(side);
        m.setBottom(side);
    }
    return m;
}

QString RecogExportSettings::extension(int format, int subformat)
{
    const RecogExportSettings_FileType* type = RecogExportSettings_type(format, subformat);
    return type ? QLatin1String(type->extension) : QString();
}

QString RecogExportSettings::filter(int format, int subformat)
{
    const RecogExportSettings_FileType* type = RecogExportSettings_type(format, subformat);
    if (!type)
        return QString();
    return type->translated ? tr(type->filter) : QLatin1String(type->filter);
}

int RecogExportSettings::libraryFileType(int format, int subformat)
{
    const RecogExportSettings_FileType* type = RecogExportSettings_type(format, subformat);
    return type ? type->libraryType : -1;
}

int RecogExportSettings::subformatCount(int format)
{
    // Matches the three MusicXML rows of the table and has to change with them.
    if (format == MusicXmlFormat)
        return 3;
    return format >= 0 && format < formatCount ? 1 : 0;
}

void RecogExportSettings::serialize(CSerializer& ser)
{
    serializeWhole(ser, *this, RecogExportSettings(),
                   [](RecogExportSettings& r, CSerializer& s) { r.serializeFields(s); });
}

void RecogExportSettings::serializeFields(CSerializer& ser)
{
    int version = 3;
    ser.serVersion(version);
    ser.serString32(fileName);
    ser.serInt32(format);
    // A version 1 record has no subformats, so the list keeps its defaults when one is read.
    if (version > 1)
        ser.serVector(subformats);
    ser.serString32(title);
    ser.serDouble(pageWidth);
    ser.serDouble(pageHeight);
    ser.serMargins(margins);
    ser.serBool(landscape);
    ser.serBool(pageNumbers);
    ser.serBool(barNumbers);
    ser.serBool(fillUniform);
    ser.serInt32(barsPerSystem);
    ser.serInt32(sysDistTop);
    ser.serInt32(sysDistBetween);
    if (version >= 3) {
        ser.serBool(harmonies);
        ser.serInt32(harmVoice);
        ser.serInt32(harmDir);
        ser.serInt32(harmAddDist);
        ser.serInt32(harmSize);
        ser.serBool(harmOnlyChanges);
        ser.serBool(harmTransposed);
    } else if (!ser.isStoring()) {
        // Records before version 3 have no chord-symbol fields. The symbols are switched off for
        // them, and the remaining harm fields keep their defaults.
        harmonies = false;
    }
    // Stands behind the version 3 block but is part of every version, so it must stay outside the
    // condition.
    ser.serBool(tempoDynamic);
    if (!ser.isStoring()) {
        // After reading, the list has one entry per format and an unknown format falls back to
        // ScoreFormat, so format is a valid index into it.
        subformats.resize(formatCount);
        if (format < 0 || format >= formatCount)
            format = ScoreFormat;
    }
}
