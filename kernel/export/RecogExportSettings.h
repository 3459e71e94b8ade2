#pragma once

#include <QCoreApplication>
#include <QMargins>
#include <QString>
#include <QVector>

class CSerializer;
class RecogDoc;

// What the user chooses for a score export of a transcription: target file
// and format, title, page format and margins (hundredths of a millimetre),
// reading aids, system division, chord symbols and tempo. Each transcription
// owns one record, stores it in its project file and changes it undoably as
// a whole. The record also knows the file types of the export formats.
class RecogExportSettings
{
    Q_DECLARE_TR_FUNCTIONS(RecogExportSettings)
public:
    enum Format { ScoreFormat = 0, MusicXmlFormat = 1, PdfFormat = 2 };
    static constexpr int formatCount = 3;

    // The defaults: the program's documents folder + "/XXX", score format,
    // title "Titel", A4 portrait with 20 mm margins, page and bar numbers,
    // optimal system filling with 4 bars, chord symbols above the first
    // voice, one tempo for the whole score.
    RecogExportSettings();

    // Every field compared (doubles exactly).
    bool operator==(const RecogExportSettings& other) const;
    bool operator!=(const RecogExportSettings& other) const { return !(*this == other); }
    // Every field that shapes the built score: all but fileName, format and
    // subformats; harmTransposed only when ignoreTransposition is false.
    bool sameScore(const RecogExportSettings& other, bool ignoreTransposition) const;

    // The chosen subformat of the current format (0 when the list is short).
    int currentSubformat() const;
    // fileName with the extension of the current format and subformat; empty
    // for an empty fileName.
    QString filePath() const;
    // When fileName ends in a known extension (letter case ignored; tried in
    // the order of formats and subformats) removes it and selects that
    // format and subformat; otherwise nothing changes.
    void takeExtension();
    // The margins, where left and right both become max(0, W/2 - 100) when
    // together they reach the effective page width W, and top and bottom
    // likewise with the effective page height (both rounded to integers).
    QMargins clampedMargins() const;
    // harmVoice limited to the document's last voice, then to at least 0.
    int clampedHarmVoice(const RecogDoc& doc) const;
    double effectivePageWidth() const { return landscape ? pageHeight : pageWidth; }
    double effectivePageHeight() const { return landscape ? pageWidth : pageHeight; }

    // ".zrdx"; ".musicxml", ".mxl", ".xml"; ".pdf"; empty for anything else.
    static QString extension(int format, int subformat);
    // The file-dialog filter of a format and subformat; empty for others.
    static QString filter(int format, int subformat);
    // The score library's file type for saving (10, 80, 81, 80); -1 for PDF
    // (written through the view) and anything else.
    static int libraryFileType(int format, int subformat);
    // 3 for MusicXML, 1 for the other formats, 0 for anything else.
    static int subformatCount(int format);

    // Version 3 (a newer version throws WrongVersionException): fileName,
    // format, subformats (from version 2), title, page size, margins, the
    // four flags, system division, the chord-symbol fields (from version 3;
    // older records have no chord symbols), tempoDynamic. Reading starts
    // from the defaults and takes the record over only when it was read
    // completely; the list of subformats then always has three entries
    // (missing ones 0) and a format outside 0 .. 2 reads as 0.
    void serialize(CSerializer& ser);

    QString fileName;
    int format = ScoreFormat;
    QVector<int> subformats = QVector<int>(formatCount, 0);
    QString title;
    double pageWidth = 21000.0;
    double pageHeight = 29700.0;
    QMargins margins = QMargins(2000, 2000, 2000, 2000);
    bool landscape = false;
    bool pageNumbers = true;
    bool barNumbers = true;
    bool fillUniform = false;
    int barsPerSystem = 4;
    int sysDistTop = 0;
    int sysDistBetween = 0;
    bool harmonies = true;
    int harmVoice = 0;
    int harmDir = 1;       // 1 above the staff, -1 below
    int harmAddDist = 3;
    int harmSize = 10;     // tenths: the library receives harmSize / 10
    bool harmOnlyChanges = true;
    bool harmTransposed = true;
    bool tempoDynamic = false;

private:
    void serializeFields(CSerializer& ser);
};
