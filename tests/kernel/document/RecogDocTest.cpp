#include "document/RecogDoc.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RecogDoc, NewDocumentPlaceholder)
{
    RecogDoc doc;
    EXPECT_EQ(doc.docKind(), 0);
    EXPECT_EQ(doc.recogMethod(), 5);
    EXPECT_EQ(doc.sampleCount(), 10);
    EXPECT_DOUBLE_EQ(doc.duration(), 0.1);
    EXPECT_EQ(doc.pitchCount(), 88);
    EXPECT_EQ(doc.minPitch(), 21);
    EXPECT_EQ(doc.maxPitch(), 108);
    EXPECT_EQ(doc.stdPitch(), 440.0);
    EXPECT_FALSE(doc.contentInfo().valid);
    EXPECT_EQ(doc.result().tones.size(), doc.voiceTable().voiceCount());
    EXPECT_EQ(doc.voiceChords().voiceCount(), doc.voiceTable().voiceCount());
    EXPECT_EQ(doc.playCursor(), 0.0);
    EXPECT_EQ(doc.playStart(), 0.0);
}

TEST(RecogDoc, Conversions)
{
    RecogDoc doc;
    struct Case {
        double time;
        int sample;
    };
    const Case cases[] = { { -5.0, 0 }, { -0.001, 0 }, { 0.0, 0 }, { 0.034, 3 }, { 0.035, 4 },
                           { 0.1, 9 },  { 7.0, 9 },     { std::numeric_limits<double>::quiet_NaN(), 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(doc.timeToSample(c.time), c.sample) << c.time;
    EXPECT_EQ(doc.sampleToTime(doc.sampleCount()), doc.duration());
    EXPECT_DOUBLE_EQ(doc.sampleToTime(5), 0.05);
    // Unrounded and unclamped.
    EXPECT_DOUBLE_EQ(doc.timeToSampleF(0.2), 20.0);
    EXPECT_DOUBLE_EQ(doc.timeToSampleF(-0.015), -1.5);
}

TEST(RecogDoc, StdPitchTranspose)
{
    RecogDoc doc;
    const std::pair<double, int> cases[] = { { 440.0, 0 }, { 466.16, 1 }, { 415.30, -1 }, { 452.0, 0 },
                                             { 880.0, 12 } };
    for (const auto& c : cases) {
        doc.setStdPitch(c.first);
        EXPECT_EQ(doc.stdPitchTranspose(), c.second) << c.first;
    }
}

TEST(RecogDoc, PlayPositionsClampAndEmitOnce)
{
    RecogDoc doc;
    QVector<std::pair<double, double>> cursor;
    QVector<std::pair<double, double>> start;
    QObject::connect(&doc, &RecogDoc::si_playCursorChanged,
                     [&](double n, double o) { cursor.append({ n, o }); });
    QObject::connect(&doc, &RecogDoc::si_playStartChanged, [&](double n, double o) { start.append({ n, o }); });
    doc.setPlayCursor(5.0);
    EXPECT_EQ(doc.playCursor(), doc.duration());
    doc.setPlayCursor(5.0);
    ASSERT_EQ(cursor.size(), 1);
    EXPECT_EQ(cursor[0], std::make_pair(doc.duration(), 0.0));
    doc.setPlayCursor(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(doc.playCursor(), 0.0);
    EXPECT_EQ(cursor.size(), 2);

    doc.setPlayStart(-1.0);
    EXPECT_TRUE(start.isEmpty());
    doc.setPlayStart(0.05);
    ASSERT_EQ(start.size(), 1);
    EXPECT_EQ(start[0], std::make_pair(0.05, 0.0));
}

TEST(RecogDoc, MethodNames)
{
    EXPECT_EQ(RecogDoc::methodName(3), QStringLiteral("3 (alt)"));
    EXPECT_EQ(RecogDoc::methodName(4), QStringLiteral("4 (KI-Verfahren, veraltet)"));
    EXPECT_EQ(RecogDoc::methodName(5), QStringLiteral("5 (KI-Verfahren, aktuell)"));
    EXPECT_TRUE(RecogDoc::methodName(6).isEmpty());
    EXPECT_TRUE(RecogDoc::methodName(0).isEmpty());
}

TEST(RecogDoc, LoadDispatchesBySuffix)
{
    // The loaders arrive with the pipeline and research work; until then each
    // branch fails with its own message.
    RecogDoc doc;
    QString error;
    EXPECT_FALSE(doc.load(QStringLiteral("/tmp/Song.ONDPRJ"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Projektdateien"))) << error.toStdString();
    EXPECT_FALSE(doc.load(QStringLiteral("/tmp/old.OndPr"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Projektdateien"))) << error.toStdString();
    EXPECT_FALSE(doc.load(QStringLiteral("/tmp/x.FSPEC"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Forschungsdateien"))) << error.toStdString();
    EXPECT_FALSE(doc.load(QStringLiteral("/tmp/x.wav"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Audiodateien"))) << error.toStdString();
}
