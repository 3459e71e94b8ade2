#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

class RecogDoc;

// The research display options of the transcription view. Held by the view
// only, never stored. A plain value.
class RecogViewForschSettings
{
public:
    // Raw-tone classes: two digits for each class of the largest instrument
    // group and two for the extra row.
    static constexpr int kMaxInstrCount = 3;
    static constexpr int kRawToneSelDigits = 2 * kMaxInstrCount + 2;
    static constexpr int kSemitoneSampleDataDigits = 10;

    RecogViewForschSettings() = default;

    bool operator==(const RecogViewForschSettings& o) const
    {
        return pitchCorridors == o.pitchCorridors && pitchPathes == o.pitchPathes && rawToneSel == o.rawToneSel
            && onsetValues2Segm == o.onsetValues2Segm && sampleMeas == o.sampleMeas
            && sampleMeasInd == o.sampleMeasInd && sampleMeasScale == o.sampleMeasScale
            && semitoneSampleData == o.semitoneSampleData && semitoneSampleDataSel == o.semitoneSampleDataSel
            && semitoneSampleDataScale == o.semitoneSampleDataScale && markers == o.markers;
    }
    bool operator!=(const RecogViewForschSettings& o) const { return !(*this == o); }

    // Whether entry i of the semitone sample data is chosen: character i of
    // semitoneSampleDataSel is '1'; false outside the string.
    bool isSemitoneSampleDataSelected(int i) const
    {
        return i >= 0 && i < semitoneSampleDataSel.size() && semitoneSampleDataSel.at(i) == QLatin1Char('1');
    }
    bool isSemitoneSel(int i) const { return isSemitoneSampleDataSelected(i); }

    // The raw-tone choice as rows of two flags: one row per instrument class
    // of the document and one extra row; character 2 x row + column of
    // rawToneSel sets a flag when it is '1' (missing characters leave it
    // off, surplus ones are ignored).
    QVector<QVector<bool>> rawToneSelMatrix(const RecogDoc* doc) const;

    int pitchCorridors = 0;  // 0 off, 1 raw state, 2 finished state
    bool pitchPathes = false;
    QString rawToneSel = QString(kRawToneSelDigits, QLatin1Char('1'));
    bool onsetValues2Segm = false;
    bool sampleMeas = false;
    int sampleMeasInd = 0;
    double sampleMeasScale = 1.0;
    bool semitoneSampleData = false;
    QString semitoneSampleDataSel = QString(kSemitoneSampleDataDigits, QLatin1Char('1'));
    double semitoneSampleDataScale = 1.0;
    bool markers = false;
};

Q_DECLARE_METATYPE(RecogViewForschSettings)
