#pragma once

#include "fileformat/XmlNode.h"
#include "base/TTime.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>

class Score;
class System;
class Zoreduv;

// Helpers of the MusicXML import tests: writing input files (plain and
// packed), running the converter and reading the score XML it wrote.
namespace musicxmltest {

// The folder of the hand-written MusicXML fixtures.
// A message handler for the score file reader that keeps its messages out of
// the test output.
void quietMessages(const QString& message);

QString fixturePath(const QString& name);
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& data);

// An .mxl package: the entries in order, each (name, content).
bool writePackage(const QString& path, const QList<QPair<QString, QByteArray>>& entries);
// The usual container description naming the given root files in order.
QByteArray containerXml(const QStringList& rootFiles);

// A score-partwise document of one part "P1" whose measures are given as
// their inner XML (each string is one measure's children).
QByteArray onePart(const QStringList& measures, const QByteArray& partListExtra = QByteArray(),
                   const QByteArray& header = QByteArray());

struct Conversion
{
    int result = -1;
    QString error;
    QStringList warnings;
    QVector<QPair<QString, int>> losses;   // what the score could not keep, by kind
    QStringList outputEntries;   // the entries of the written score file
    XmlNode score;               // its "score" element; empty when none
};

// Runs the converter on input, writing into outFolder.
Conversion convert(const QString& input, const QString& outFolder, int pageWidth = 0, int pageHeight = 0);

// The attribute values of every element that matches a path below root,
// such as "systems/system/staves/staff/voices/voice/noteObjects/chord".
QList<XmlNode> elementsAt(const XmlNode& root, const QString& path);
// The names of an element's children in order, joined by blanks.
QString childNames(const XmlNode& element);

// The bars of an opened score as the library counts them (a pickup is bar 0
// and not counted).
int barsOf(const Score& score);

// How far the longest voice of a system reaches: the system's length.
TTime longestVoiceReach(const ::System& system);

// A library of its own per test, through which the hand-written fixtures
// are opened.
class OpenedFixtureTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a fixture through the library; the reader's log must stay empty.
    Score* open(const QString& name);

    std::unique_ptr<Zoreduv> m_lib;
};

} // namespace musicxmltest
