#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include "document/research/MusicDatasetNote.h"
#include "midi/CMidiTrack.h"

// Writers of a research root: the folder below the entry "datasetRoot" of
// forschung.ini that holds the MusicNet, Synth and Div datasets and the own
// research data ("data"). Everything is made here from our own material;
// the tool ondivo_make_research_root and the tests share these writers.
//
// Every writer creates the missing folders of its path, writes beside an old
// file and replaces it only when complete, and returns false with the error
// text set when that fails.
namespace ResearchRoot {

// One line of a MusicNet-style label file: sample positions at 44100 per
// second, the General MIDI program counted from 1, the MIDI pitch. Written
// as given (also values the reader refuses).
struct LabelRow
{
    qint64 startTime;
    qint64 endTime;
    int instrument;
    int note;
};

// The header the label files carry: the reader's four columns among others.
QByteArray labelHeader();
// The label file text: header, then one line per row.
QByteArray labelFileText(const QVector<LabelRow>& rows);

bool writeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
bool writeLabelFile(const QString& path, const QVector<LabelRow>& rows, QString* error = nullptr);
// The item's ".ini": group "info", key "stdPitchFrq".
bool writeItemIni(const QString& path, double stdPitchFrq, QString* error = nullptr);
// A standard MIDI file of format 1 (format 0 for a single track).
bool writeMidiFile(const QString& path, const QVector<CMidiTrack>& tracks, int ticksPerQuarter,
                   QString* error = nullptr);

// The tracks of a Pop909-like item at 96 ticks per quarter and 120 quarters
// per minute: a tempo track, then "MELODY", "BRIDGE" and "PIANO" playing on
// the programs 53, 40 and 1.
QVector<CMidiTrack> pop909Tracks();

// The set and item names a root holds.
struct RootLayout
{
    QString synthSet = QStringLiteral("Set1");
    QString divSet = QStringLiteral("Pop909-2");
    QString musicNetTrainId = QStringLiteral("1001");
    QString musicNetTestId = QStringLiteral("2002");
    QString itemId = QStringLiteral("001");
};

// Writes a whole root below folder: MusicNet items in a train and a test
// folder with their recordings (".wav") and label files, a Synth item from a
// MIDI file and a Pop909-like Div item with its four-track MIDI file, each
// with its recording of the notes, ".ini" and ".tones".
bool makeRoot(const QString& folder, const RootLayout& layout, QString* error = nullptr);

} // namespace ResearchRoot
