// The module's environment functions, driven by real script runs
// (tests/data/scripts/env_cases.py writes each case's result as JSON).
#include "PythonTestSupport.h"

#include "python/ZoreduvPyRunner.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pytest::PythonLibrary;
using pytest::script;

// Each test starts env_cases.py through runCase() with the case's name as first argument and
// compares what the script hands back. A fresh library object belongs to every test.
class PythonModuleTest : public ::testing::Test
{
protected:
    // If the bridge is absent, the fatal check skips the test body, so no case is run without an
    // interpreter.
    void SetUp() override { ASSERT_NE(m_python.py(), nullptr) << "the bridge plug-in must be built (bin/plugins)"; }

    // Runs one case of env_cases.py; its result, or an invalid value after an error.
    QVariant runCase(const QStringList& args)
    {
        // A non-fatal check, because GoogleTest's ASSERT macros need a function returning void.
        // The arguments go over as a list, so paths with blanks stay whole.
        EXPECT_TRUE(runScriptFile(script(QStringLiteral("env_cases.py")), nullptr, args)) << args.join(' ').toStdString();
        QString errors;
        if (takeScriptErrors(errors)) {
            ADD_FAILURE() << args.join(' ').toStdString() << ": " << errors.toStdString();
            return QVariant();
        }
        // The script wraps its result in a list of one item: "[2]" comes back as 2. An empty list
        // gives an invalid QVariant, as an error does.
        const QVariantList wrapped = m_python.takeJson().toList();
        return wrapped.isEmpty() ? QVariant() : wrapped.first();
    }

    PythonLibrary m_python;
    // Declared after m_python and so destroyed before it; Qt drops the signal connection when the
    // receiver goes.
    pytest::MidiReceiver m_receiver;
};

TEST_F(PythonModuleTest, VersionFoldersAndLocale)
{
    EXPECT_EQ(runCase({ "version" }).toList(), (QVariantList{ 9, 1, 12 }));
    // Both folders are expected with a closing slash, which the paths from the test support lack.
    EXPECT_EQ(runCase({ "folders" }).toStringList(),
              (QStringList{ m_python.personal() + "/", pytest::binDir() + "/", "de-DE" }));
}

TEST_F(PythonModuleTest, DisplayShowsTheBoxAndAnswersTheButtonPressed)
{
    // Ties the three numbers sent by the script to the box they must produce. As the rows show,
    // the first selects the icon, the second the buttons and the third whether the second button
    // becomes the default. The answers are Ok 1, Yes 2, No 3 and Cancel 0.
    struct Case {
        QStringList args;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;   // NoButton: none set
        QMessageBox::StandardButton press;
        int answer;
    };
    // The first two rows differ only in the button pressed, which separates the answer 2 from 3.
    // In the last row the icon number 9 gives a box without an icon.
    const Case cases[] = {
        { { "1", "2", "1" }, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
          QMessageBox::Yes, 2 },
        { { "1", "2", "1" }, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
          QMessageBox::No, 3 },
        { { "4", "1", "1" }, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
          QMessageBox::Ok, 1 },
        { { "2", "3", "0" }, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
          QMessageBox::NoButton, QMessageBox::Cancel, 0 },
        { { "9", "0", "0" }, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::Ok, 1 },
    };
    for (const Case& c : cases) {
        // Warning is expected by no row, so a callback that never ran is noticed below.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QMessageBox::StandardButtons buttons;
        QPushButton* defaultButton = nullptr;
        QString text;
        // Must be registered before runCase(), which does not return until the box is closed. The
        // callback copies what it sees into the locals, as the box may be gone afterwards.
        pytest::onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            buttons = box->standardButtons();
            defaultButton = box->defaultButton();
            text = box->text();
            // The button is looked up in its box here, while both exist; after the run its pointer
            // is only compared with null.
            if (defaultButton && c.defaultButton != QMessageBox::NoButton)
                EXPECT_EQ(box->standardButton(defaultButton), c.defaultButton);
            // Ends the modal box and lets the script go on with the matching answer.
            box->button(c.press)->click();
        });
        EXPECT_EQ(runCase(QStringList{ "display" } + c.args).toInt(), c.answer) << c.args.join(' ').toStdString();
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(text, QStringLiteral("Weiter mit Ä?"));
        if (c.defaultButton == QMessageBox::NoButton)
            EXPECT_EQ(defaultButton, nullptr) << "no default set";
        else
            EXPECT_NE(defaultButton, nullptr);
    }
}

TEST_F(PythonModuleTest, AskFileNameBuildsTheFilterAndCancelLeavesNoPath)
{
    QStringList filters;
    QString title;
    pytest::onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        // Filters and title have to be read before this, because rejecting closes the dialog and
        // returns control to the script.
        dialog->reject();
    });
    const QVariantMap result = runCase({ "askFileName", m_python.personal() }).toMap();
    EXPECT_EQ(result.value("answer").toInt(), 0);
    EXPECT_TRUE(result.value("pathName").isNull()) << "no pathName after cancel";
    EXPECT_EQ(title, QStringLiteral("Öffnen"));
    // Fatal, since the two at() calls below need at least two filters.
    ASSERT_GE(filters.size(), 2);
    EXPECT_EQ(filters.at(0), QStringLiteral("Partituren (*.zrdx)"));
    EXPECT_EQ(filters.at(1), QStringLiteral("Texte (*.txt)"));
}

// Checks the text twice: as the script reports it and as the application's clipboard holds it. The
// euro sign lies outside Latin-1, so a conversion through that codec would lose it.
TEST_F(PythonModuleTest, ClipboardKeepsUmlauts)
{
    EXPECT_EQ(runCase({ "clipboard" }).toString(), QStringLiteral("Grüße, 10 €"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Grüße, 10 €"));
}

TEST_F(PythonModuleTest, ReadQSettingsGivesKeysAndNestedGroups)
{
    QTemporaryDir dir;
    // The file name has a blank and an umlaut, so the path itself is tested on its way to the
    // script too.
    const QString ini = dir.filePath(QStringLiteral("settings ä.ini"));
    {
        // The inner block closes the file at its end, so the content is written out before the
        // script reads it.
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // In an INI key the backslash separates groups: inner\flag under [group] becomes group,
        // then inner, then flag in the result.
        file.write("name=Kaese\n[group]\ncount=3\ninner\\flag=true\n");
    }
    const QVariantMap result = runCase({ "settings", ini }).toMap();
    EXPECT_EQ(result.value("name").toString(), QStringLiteral("Kaese"));
    const QVariantMap group = result.value("group").toMap();
    // An INI file holds texts: they come back as str.
    EXPECT_EQ(group.value("count").toString(), QStringLiteral("3"));
    EXPECT_EQ(group.value("inner").toMap().value("flag").toString(), QStringLiteral("true"));
    // Only "name" and "group" stand at the top; the nested keys must not appear there a second
    // time.
    EXPECT_EQ(result.size(), 2);
}

TEST_F(PythonModuleTest, IntervalsAreMeasuredFromTheFirstNote)
{
    const QVariantList result = runCase({ "intervals" }).toList();
    ASSERT_EQ(result.size(), 3);
    // A single note has nothing to measure against, and the answer is then the number 0, not an
    // empty list.
    EXPECT_EQ(result.at(0).toInt(), 0) << "one note";
    // C-E major third (step 2, +1), C-G perfect fifth (step 4, 0).
    EXPECT_EQ(result.at(1).toList(), (QVariantList{ QVariantList{ 2, 1 }, QVariantList{ 4, 0 } }));
    // From C: E flat a minor third; a non-note counts as (0, 0), the octave below.
    EXPECT_EQ(result.at(2).toList().at(0), (QVariantList{ 2, -1 }));
    EXPECT_EQ(result.at(2).toList().size(), 2);
}

TEST_F(PythonModuleTest, ModalDialogWithoutViewShowsNothing)
{
    // Has to exist before the run to count the dialogs opened during it. runCase() passes no view,
    // so the count must stay 0.
    pytest::ShownDialogs shown;
    EXPECT_EQ(runCase({ "modalDialog" }).toInt(), 0);
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(PythonModuleTest, MidiOutReachesTheHostThroughTheLibrarysSignal)
{
    QList<QList<int>> commands;
    // The text-based connection is matched by signature at run time, so the four int parameters
    // must agree on both sides.
    QObject::connect(m_python.lib().qobj(), SIGNAL(si_midiOutCmd(int, int, int, int)), &m_receiver,
                     SLOT(record(int, int, int, int)));
    m_receiver.target = &commands;
    // Both calls answer 0, yet only one command arrives; the return value alone does not tell
    // whether something was sent.
    EXPECT_EQ(runCase({ "midiOut" }).toList(), (QVariantList{ 0, 0 }));
    EXPECT_EQ(commands, (QList<QList<int>>{ { 144, 60, 100, 1 } })) << "a call with missing values sends nothing";
}

TEST_F(PythonModuleTest, WrongArgumentsGiveTheDefaultsWithoutError)
{
    const QVariantMap result = runCase({ "defaults" }).toMap();
    // Compared as QVariant on purpose: a key missing from the result gives an invalid value, which
    // differs from 0, while toInt() would turn it into 0 and hide the gap.
    for (const char* key : { "display", "intervals", "midiOut", "askFileName", "modalDialog", "askInterval" })
        EXPECT_EQ(result.value(QLatin1String(key)), QVariant(0)) << key;
    EXPECT_EQ(result.value("after").toInt(), 9) << "the script went on after the wrong calls";
}
