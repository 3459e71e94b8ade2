// The score wizard's item model over a small hand-written catalogue
// (tests/data/wizard/scoreWizardData.xml): languages and their filter,
// display names with transpositions, the columns and roles, score order
// types, row changes, Qt's model checks, and the library's entry point.
#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "fileformat/XmlNode.h"
#include "layout/ScoreWizardItem.h"
#include "layout/ScoreWizardModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QPoint>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace scorewizardtest {

// The macro must expand to a string literal, because it is joined to the path by literal
// concatenation.
QString dataFile()
{
    return QStringLiteral(ONDIVO_TEST_DATA_DIR "/wizard/scoreWizardData.xml");
}

// Parses the file anew on each call, so that the numbers setScoreType writes for one model cannot
// reach the model of another test.
XmlNode wizardData()
{
    return XmlNode::parseFile(dataFile(), "scoreWizardData");
}

std::unique_ptr<ScoreWizardModel> makeModel(const QString& language)
{
    return std::unique_ptr<ScoreWizardModel>(new ScoreWizardModel(wizardData(), language));
}

// The ids (column 1) of the rows under parent.
QStringList rowIds(const ScoreWizardModel& model, const QModelIndex& parent)
{
    // Rows without an id, such as nested groups, show up as empty strings, so the list has one
    // entry per row.
    QStringList ids;
    for (int r = 0; r < model.rowCount(parent); ++r)
        ids.append(model.data(model.index(r, 1, parent)).toString());
    return ids;
}

// The group is a top-level row, and its children hang on its column 0, so the parent index is
// built there whatever column is asked for.
QVariant cell(const ScoreWizardModel& model, int group, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column, model.index(group, 0)), role);
}

// Kept outside the handler because Qt takes a plain function pointer, which cannot carry state of
// its own.
QStringList modelTestWarnings;

void collectModelTestWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Wrapping the category in a QByteArray compares the text and not the pointer. The null check
    // comes first since a message may have no category. Other messages are swallowed while this
    // handler is installed.
    if (type != QtDebugMsg && context.category && QByteArray(context.category) == "qt.modeltest")
        modelTestWarnings.append(text);
}


TEST(WizardModel, LanguageIsTakenOnlyWhenEnglishListsItAndFitsThreeBytes)
{
    // Stop here if the catalogue cannot be read; the expectations below would otherwise fail
    // without showing the cause.
    ASSERT_FALSE(wizardData().isEmpty()) << dataFile().toStdString();
    // Refused requests end at en: fr is not among the supported languages, deut has four bytes,
    // and DE shows that case matters.
    const struct {
        const char* requested;
        const char* shown;
    } cases[] = {{"de", "de"}, {"nl", "nl"}, {"en", "en"}, {"fr", "en"}, {"deut", "en"}, {"", "en"}, {"DE", "en"}};
    for (const auto& c : cases) {
        const auto model = makeModel(QString::fromUtf8(c.requested));
        EXPECT_EQ(model->languageID(), QString::fromUtf8(c.shown)) << c.requested;
    }

    const auto model = makeModel(QStringLiteral("de"));
    EXPECT_EQ(model->supportedLanguageIDs(), QStringList({"en", "de", "nl"}));
    // Language names are given in the language currently set, so nl is Niederländisch here and
    // Dutch once the model is switched to English.
    EXPECT_EQ(model->languageStringFromID(QStringLiteral("nl")), QStringLiteral("Niederländisch"));
    EXPECT_EQ(model->languageStringFromID(QStringLiteral("fr")), QString());
    // A refused id keeps the language already set, whereas the constructor, having none yet, falls
    // back to en.
    model->setLanguage(QStringLiteral("deut"));
    EXPECT_EQ(model->languageID(), QStringLiteral("de")) << "an id longer than three bytes is ignored";
    model->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(model->languageStringFromID(QStringLiteral("nl")), QStringLiteral("Dutch"));
    EXPECT_EQ(cell(*model, 0, 0, 0).toString(), QStringLiteral("Flute")) << "later look-ups use the new language";
}

TEST(WizardModel, LanguageFilterKeepsTheInstrumentsOfTheLanguage)
{
    // The ids are those of the woodwind rows in order. The empty one at the end is the nested
    // group, and saxophones is the number of rows the filter leaves inside it.
    const struct {
        const char* language;
        QStringList woodwinds;
        int saxophones;
    } cases[] = {
        {"en", {"flute", "clarinet", "clarinet", "clarinet", "flute", ""}, 0},
        {"de", {"flute", "clarinet", "clarinet", "clarinet", "recorder", ""}, 0},
        {"nl", {"flute", "clarinet", "clarinet", "clarinet", "recorder", "flute", ""}, 1},
    };
    for (const auto& c : cases) {
        const auto model = makeModel(QString::fromLatin1(c.language));
        // Groups stay even when the filter takes instruments out of them; the nested one remains
        // with no rows.
        ASSERT_EQ(model->rowCount(), 2) << c.language;
        const QModelIndex woodwinds = model->index(0, 0);
        EXPECT_EQ(rowIds(*model, woodwinds), c.woodwinds) << c.language;
        // The nested group is the last row in each language, but its number varies with the
        // filter.
        const QModelIndex nested = model->index(model->rowCount(woodwinds) - 1, 0, woodwinds);
        EXPECT_EQ(model->rowCount(nested), c.saxophones) << c.language;
        // A child in column 3 must still name column 0 of the group as its parent. Where the group
        // is empty, the child index is invalid, and so is its parent.
        EXPECT_EQ(model->parent(model->index(0, 3, nested)), c.saxophones ? nested : QModelIndex()) << c.language;
    }
}

TEST(WizardModel, DisplayNamesCarryTheTranspositionOnlyInTheFirstColumn)
{
    const auto model = makeModel(QStringLiteral("en"));
    // The T numbers fit the transposition brought into 0 to 11 by whole octaves: -3 + 12 = 9, 14 -
    // 12 = 2 and, for the horn below, -7 + 12 = 5.
    const struct {
        int row;
        const char* name;        // column 0
        const char* abbrev;      // column 0, role 256
        const char* plainName;   // column 2
        int transpose;           // column 5
    } cases[] = {
        {0, "Flute", "Fl.", "Flute", 0},
        {1, "Clarinet in A", "Cl. (A)", "Clarinet", -3},   // -3 is T09
        {2, "Clarinet in D", "Cl. D", "Clarinet", 14},     // 14 is T02
        {3, "Clarinet", "Cl.", "Clarinet", -3},            // hideTranspose
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cell(*model, 0, c.row, 0).toString(), QString::fromUtf8(c.name)) << c.row;
        EXPECT_EQ(cell(*model, 0, c.row, 0, ScoreWizardModel::AbbrevRole).toString(), QString::fromUtf8(c.abbrev))
            << c.row;
        // This role gives the same text as the display role of its column, with the transposition
        // in column 0 and without it in column 2.
        EXPECT_EQ(cell(*model, 0, c.row, 0, Qt::UserRole + 20).toString(), QString::fromUtf8(c.name)) << c.row;
        EXPECT_EQ(cell(*model, 0, c.row, 2).toString(), QString::fromUtf8(c.plainName)) << c.row;
        EXPECT_EQ(cell(*model, 0, c.row, 2, Qt::UserRole + 20).toString(), QString::fromUtf8(c.plainName)) << c.row;
        const QVariant transpose = cell(*model, 0, c.row, 5);
        // toInt() would also convert a text such as "-3", so the type is checked separately.
        EXPECT_EQ(transpose.type(), QVariant::Int) << c.row;
        EXPECT_EQ(transpose.toInt(), c.transpose) << c.row;
    }
    // Horn: -7 is T05; the display element's noKey in column 6.
    EXPECT_EQ(cell(*model, 1, 0, 0).toString(), QStringLiteral("Horn in F"));
    EXPECT_TRUE(cell(*model, 1, 0, 6).toBool());
    EXPECT_FALSE(cell(*model, 1, 1, 6).toBool());

    // Under German the transposition takes its German text; a missing one adds nothing.
    const auto german = makeModel(QStringLiteral("de"));
    EXPECT_EQ(cell(*german, 0, 1, 0).toString(), QStringLiteral("Klarinette in A"));
    EXPECT_EQ(cell(*german, 1, 0, 0).toString(), QStringLiteral("Horn"));
    // There is no falling back to the English name; the cell is empty although the row exists.
    EXPECT_EQ(cell(*german, 1, 1, 0).toString(), QString()) << "an instrument without German texts";
}

TEST(WizardModel, AbbreviationsAreCutAtTheirFirstSemicolonExceptForTheWholeForm)
{
    const auto model = makeModel(QStringLiteral("en"));
    EXPECT_EQ(cell(*model, 0, 0, 3).toString(), QStringLiteral("Fl."));
    EXPECT_EQ(cell(*model, 0, 0, 0, ScoreWizardModel::AbbrevRole).toString(), QStringLiteral("Fl."));
    // The catalogue text is "Fl.;Flt.". The other roles stop before the semicolon and give "Fl.",
    // while this one returns the alternatives too.
    EXPECT_EQ(cell(*model, 0, 0, 0, ScoreWizardModel::FullAbbrevRole).toString(), QStringLiteral("Fl.;Flt."));
    EXPECT_EQ(cell(*model, 0, 0, 3, ScoreWizardModel::FullAbbrevRole).toString(), QStringLiteral("Fl.;Flt."));
    // The whole form carries the transposition as well when it is asked for in column 0.
    EXPECT_EQ(cell(*model, 0, 1, 0, ScoreWizardModel::FullAbbrevRole).toString(), QStringLiteral("Cl. (A)"));
    EXPECT_EQ(cell(*model, 0, 1, 3, ScoreWizardModel::AbbrevRole).toString(), QStringLiteral("Cl."))
        << "the transposition only in column 0";
}

TEST(WizardModel, ColumnsAndRolesOfInstrumentAndGroupRows)
{
    const auto model = makeModel(QStringLiteral("en"));
    // Brass: horn, trumpet, piano, drums.
    const int piano = 2;
    const int drums = 3;
    EXPECT_EQ(cell(*model, 1, piano, 1).toString(), QStringLiteral("piano"));
    EXPECT_EQ(cell(*model, 1, piano, 4).toString(), QStringLiteral("treble/bass"));
    EXPECT_EQ(cell(*model, 1, piano, 7).toInt(), 1);
    EXPECT_TRUE(cell(*model, 1, piano, 8).toBool());
    EXPECT_EQ(cell(*model, 1, piano, 9).toInt(), 1);
    EXPECT_FALSE(cell(*model, 1, piano, 10).toBool());
    EXPECT_EQ(cell(*model, 1, piano, 11).toString(), QStringLiteral("keyboard.piano"));
    EXPECT_TRUE(cell(*model, 0, 3, 12).toBool());
    EXPECT_FALSE(cell(*model, 0, 1, 12).toBool());
    EXPECT_TRUE(cell(*model, 1, drums, 10).toBool());
    EXPECT_EQ(cell(*model, 1, drums, 7).toInt(), 2) << "the first staves child, whatever its name";
    EXPECT_EQ(cell(*model, 1, drums, 0, ScoreWizardModel::BraceRole).toInt(), 0) << "only a child named staff";
    EXPECT_EQ(cell(*model, 1, piano, 0, ScoreWizardModel::BraceRole).toInt(), 1);
    // The same clefs that column 4 joins with a slash, here as separate entries.
    EXPECT_EQ(cell(*model, 1, piano, 0, ScoreWizardModel::ClefsRole).toStringList(), QStringList({"treble", "bass"}));
    EXPECT_TRUE(cell(*model, 1, piano, 2, ScoreWizardModel::LyricsRole).toBool());
    // -1 stands for an instrument without a number, which is the state before a score type is set.
    EXPECT_EQ(cell(*model, 1, 1, 0, ScoreWizardModel::NumberRole).toInt(), -1);
    EXPECT_EQ(cell(*model, 1, piano, 9, ScoreWizardModel::AbbrevRole).toInt(), 1) << "column 9 answers every role";

    // The map entries arrive as a list of points, with one number in x and the other in y.
    const QVariantList points = cell(*model, 0, 1, 0, ScoreWizardModel::OutputAssignmentRole).toList();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points.at(0).toPoint(), QPoint(0, 1));
    EXPECT_EQ(points.at(1).toPoint(), QPoint(2, 3));
    // An instrument without assignments gives an invalid value, not an empty list.
    EXPECT_FALSE(cell(*model, 0, 0, 0, ScoreWizardModel::OutputAssignmentRole).isValid());

    // Roles the model does not serve must give an invalid value, since Qt views ask for
    // decoration, font and others and would use whatever comes back. 255 is the last role below
    // Qt::UserRole.
    for (int role : {1, 2, 4, 6, 255})
        EXPECT_FALSE(cell(*model, 0, 0, 0, role).isValid()) << role;

    // Role 5 tells instrument rows from group rows.
    EXPECT_TRUE(cell(*model, 0, 0, 0, ScoreWizardModel::InstrumentRowRole).toBool());
    const QModelIndex brass = model->index(1, 0);
    EXPECT_EQ(model->data(brass, ScoreWizardModel::InstrumentRowRole), QVariant(false));
    EXPECT_EQ(model->data(brass).toString(), QStringLiteral("Brass"));
    EXPECT_EQ(model->data(brass, ScoreWizardModel::AbbrevRole).toString(), QStringLiteral("Brass"));
    // Beyond the first column a group row has an empty text.
    EXPECT_EQ(model->data(model->index(1, 3)), QVariant(QString()));
}

TEST(WizardModel, HeaderTextsAreHorizontalDisplayOnly)
{
    const auto model = makeModel(QStringLiteral("en"));
    // The header is German although the model is set to English: it does not follow the model's
    // language.
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Abk."));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name, ggf. Transposition"));
    EXPECT_EQ(model->headerData(12, Qt::Horizontal).toString(), QStringLiteral("Transposition verbergen"));
    EXPECT_FALSE(model->headerData(3, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->headerData(3, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // Sections run from 0 to 12, so 13 is the first one outside.
    EXPECT_FALSE(model->headerData(13, Qt::Horizontal).isValid());
    EXPECT_EQ(model->columnCount(), 13);
}

TEST(WizardModel, ScoreTypesNumberTheirInstrumentsAndSetTheirGroups)
{
    const auto model = makeModel(QStringLiteral("de"));
    EXPECT_EQ(model->supportedScoreTypeIDs(), QStringList({"orch", "gaps", "remark"}));
    EXPECT_EQ(model->scoreTypeFromID(QStringLiteral("orch")), QStringLiteral("Orchester"));
    // The type is listed by its id but has no name to show, which gives an empty text.
    EXPECT_EQ(model->scoreTypeFromID(QStringLiteral("remark")), QString());

    EXPECT_TRUE(model->setScoreType(QStringLiteral("orch")));
    EXPECT_EQ(model->scoreTypeID(), QStringLiteral("orch"));
    // Numbers run on across the groups: the woodwinds take 0 and 1, the brass goes on with 2 and
    // 3. The piano is not part of this type and keeps -1 with an empty group text.
    const struct {
        int group;
        int row;
        int number;
        const char* descr;
    } numbered[] = {{0, 0, 0, "Woodwinds"}, {0, 1, 1, "Woodwinds"}, {1, 0, 2, "Brass"}, {1, 1, 3, "Brass"},
                    {1, 2, -1, ""}};
    for (const auto& n : numbered) {
        EXPECT_EQ(cell(*model, n.group, n.row, 0, ScoreWizardModel::NumberRole).toInt(), n.number) << n.row;
        EXPECT_EQ(cell(*model, n.group, n.row, 0, ScoreWizardModel::GroupRole).toString(), QString::fromUtf8(n.descr))
            << n.row;
    }

    // An instrument without data: the answer is false, the others are numbered all the same.
    EXPECT_FALSE(model->setScoreType(QStringLiteral("gaps")));
    EXPECT_EQ(model->scoreTypeID(), QStringLiteral("gaps"));
    EXPECT_EQ(cell(*model, 0, 0, 0, ScoreWizardModel::NumberRole).toInt(), 0);
    // The horn had number 2 and the group Brass under orch; setting another type replaces both.
    EXPECT_EQ(cell(*model, 1, 0, 0, ScoreWizardModel::NumberRole).toInt(), 1);
    EXPECT_EQ(cell(*model, 1, 0, 0, ScoreWizardModel::GroupRole).toString(), QStringLiteral("Mixed"));
    // The result is true for an unknown id as well, so it cannot tell whether a type exists;
    // supportedScoreTypeIDs can.
    EXPECT_TRUE(model->setScoreType(QStringLiteral("none"))) << "an unknown type changes nothing";
}

TEST(WizardModel, RowsAreInsertedAndRemovedWithinTheirParent)
{
    const auto model = makeModel(QStringLiteral("en"));
    const QModelIndex brass = model->index(1, 0);
    const int rows = model->rowCount(brass);
    ASSERT_EQ(rows, 4);
    // A range that does not fit is refused as a whole, without removing the part that would fit.
    EXPECT_FALSE(model->removeRows(0, rows + 1, brass));
    EXPECT_FALSE(model->removeRows(-1, 1, brass));
    EXPECT_EQ(model->rowCount(brass), rows);

    // A persistent index moves only if the model announces its row changes properly, while row()
    // of the item is the model's own count. Both are checked, because they can drift apart.
    const QPersistentModelIndex trumpet = model->index(1, 0, brass);
    EXPECT_TRUE(model->removeRows(rows - 1, 1, brass));
    EXPECT_EQ(rowIds(*model, brass), QStringList({"horn", "trumpet", "piano"}));
    EXPECT_TRUE(model->removeRows(0, 1, brass));
    EXPECT_EQ(trumpet.row(), 0) << "later rows move up";
    EXPECT_EQ(model->getItem(trumpet)->row(), 0);

    // Two rows are left, so 2 would be the last position to insert at.
    EXPECT_FALSE(model->insertRows(3, 1, brass));
    EXPECT_TRUE(model->insertRows(0, 2, brass));
    EXPECT_EQ(rowIds(*model, brass), QStringList({"", "", "trumpet", "piano"}));
    // Two new rows in front move the trumpet from 0 to 2, in the persistent index and in its item
    // alike.
    EXPECT_EQ(trumpet.row(), 2);
    EXPECT_EQ(model->getItem(trumpet)->row(), 2);
    EXPECT_EQ(model->data(model->index(0, 0, brass)), QVariant(QString())) << "a row without element";
    // There are only two top-level rows, so index(5, 0) is invalid and leads to the same item as
    // an empty index.
    EXPECT_EQ(model->getItem(QModelIndex()), model->getItem(model->index(5, 0)));
}

TEST(WizardModel, PassesQtsModelChecks)
{
    // The list outlives a single run of the test, so what an earlier run left must go.
    modelTestWarnings.clear();
    // The inner block ends before the old handler returns, so warnings raised while the tester and
    // the model are destroyed are collected too.
    const QtMessageHandler previous = qInstallMessageHandler(&collectModelTestWarnings);
    {
        const auto model = makeModel(QStringLiteral("nl"));
        // In Warning mode the tester logs to the qt.modeltest category instead of aborting, which
        // is what the handler filters for. It is declared after the model and so is destroyed
        // before it.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        const QModelIndex woodwinds = model->index(0, 0);
        model->insertRows(1, 2, woodwinds);
        model->removeRows(0, 2, woodwinds);
        // This removes the woodwinds group itself, so the index held above must not be used from
        // here on.
        model->removeRows(0, 1);
        model->setScoreType(QStringLiteral("orch"));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(modelTestWarnings.isEmpty()) << modelTestWarnings.join('\n').toStdString();
}

TEST(WizardModel, TheLibraryKeepsOneModelAndNamesTheLineOfAParseError)
{
    Zoreduv lib;
    // A QPointer turns null when its object is deleted, which lets the test see the library drop a
    // model without touching freed memory.
    QPointer<ScoreWizardModel> first = lib.getInstrumentData(dataFile(), QStringLiteral("de"));
    ASSERT_FALSE(first.isNull()) << lib.lastError().toStdString();
    EXPECT_EQ(first->languageID(), QStringLiteral("de"));
    EXPECT_EQ(first->rowCount(), 2);
    // The model puts a root of its own above the catalogue, whose root element is child 0.
    EXPECT_STREQ(first->tree().name(), "modelRoot");
    EXPECT_STREQ(first->tree().child(0).name(), "scoreWizardData");

    QPointer<ScoreWizardModel> second = lib.getInstrumentData(dataFile(), QStringLiteral("en"));
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(first.isNull()) << "the previous model is deleted";
    // The model works on a copy: its changes stay out of the library's tree.
    second->setScoreType(QStringLiteral("orch"));
    EXPECT_EQ(cell(*second, 0, 0, 0, ScoreWizardModel::NumberRole).toInt(), 0);
    const XmlNode kept = ZoreduvImpl::instance()->wizardData();
    ASSERT_STREQ(kept.name(), "scoreWizardData");
    // The model has just numbered this instrument 0, yet the library's tree has no such attribute.
    EXPECT_FALSE(kept.child("instrumentData").child(0).hasAttribute("number"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The wrong end tag is in the third line, after two line breaks, and that is the line the
    // message has to name.
    file.write("<scoreWizardData>\n<languages>\n<language id=\"en\"/></wrong>\n</languages>\n</scoreWizardData>\n");
    // Closing writes out the buffered text; the library opens the file by its path and might
    // otherwise find it empty.
    file.close();
    EXPECT_EQ(lib.getInstrumentData(broken, QStringLiteral("en")), nullptr);
    EXPECT_TRUE(second.isNull()) << "a failed read deletes the previous model too";
    // Only the beginning is compared, so the parser's own wording after the line number may vary.
    EXPECT_TRUE(lib.lastError().startsWith(QStringLiteral("Fehler in Datei '%1': Zeile 3: ").arg(broken)))
        << lib.lastError().toStdString();

    const QString otherRoot = dir.filePath(QStringLiteral("other.xml"));
    QFile other(otherRoot);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<catalogue/>");
    other.close();
    // This text is well-formed but has another root element, which is refused as well. The prefix
    // checked below therefore stops before any line number.
    EXPECT_EQ(lib.getInstrumentData(otherRoot, QStringLiteral("en")), nullptr);
    EXPECT_TRUE(lib.lastError().startsWith(QStringLiteral("Fehler in Datei '%1'").arg(otherRoot)));
}

} // namespace scorewizardtest
