// The plug-in's languages and its settings dialog.
#include "UpdaterTestKit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

using namespace updatertest;

namespace {

// Looks the text up in the context "UpdaterPlugin". Where no installed translator knows the text,
// translate() returns the source itself, so German comes out both as the fallback and as a
// language.
QString pluginTranslation(const char* source)
{
    return QCoreApplication::translate("UpdaterPlugin", source);
}

// Same lookup in the form's own context, "configDlg". Both contexts are asked so that a language
// that reaches the messages but not the dialog is noticed.
QString formTranslation(const char* source)
{
    return QCoreApplication::translate("configDlg", source);
}

// These texts are lookup keys and must match the German sources letter for letter, the ampersand
// included. With a differing key translate() hands the key back and the rows in other languages
// fail.
const char* const kNoUpdateSource = "Keine Online-Aktualisierung";
const char* const kSearchNowSource = "Jetzt &suchen";

} // namespace

// The rows run in order on one plug-in object, so each switch must also replace the language
// before it: "cz" has to bring back German after the English of "../nl", and the last row returns
// to Dutch after "de".
TEST_F(UpdaterFixture, LanguageCodeChoosesTheTranslation)
{
    struct Row
    {
        const char* code;
        const char* stored;
        const char* noUpdate;  // the plug-in's text
        const char* searchNow; // the form's text
    };
    // The code is stored in lower case even when no translation goes with it, as "xx" and "../nl"
    // show. Those two end in English like "un", "us" and "gb", while "cz" and "de" give the German
    // source texts.
    const Row rows[] = {
        {"NL", "nl", "Geen online-update", "Nu &zoeken"},
        {"un", "un", "No online update", "Search n&ow"},
        {"us", "us", "No online update", "Search n&ow"},
        {"GB", "gb", "No online update", "Search n&ow"},
        {"fr", "fr", "Aucune mise à jour en ligne", "&Rechercher maintenant"},
        {"fi", "fi", "Ei verkkopäivitystä", "&Etsi nyt"},
        {"pl", "pl", "Brak aktualizacji online", "&Szukaj teraz"},
        {"xx", "xx", "No online update", "Search n&ow"},
        {"../nl", "../nl", "No online update", "Search n&ow"},
        {"cz", "cz", "Keine Online-Aktualisierung", "Jetzt &suchen"},
        {"de", "de", "Keine Online-Aktualisierung", "Jetzt &suchen"},
        {"NL", "nl", "Geen online-update", "Nu &zoeken"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        m_updater->setLanguage(QString::fromUtf8(row.code));
        EXPECT_EQ(m_updater->language(), QString::fromUtf8(row.stored));
        EXPECT_EQ(pluginTranslation(kNoUpdateSource), QString::fromUtf8(row.noUpdate));
        EXPECT_EQ(formTranslation(kSearchNowSource), QString::fromUtf8(row.searchNow));
    }
    // The plug-in takes its translation with it.
    delete m_plugin.data();
    // The last row left Dutch active, so a translator that outlived the plug-in would still answer
    // "Geen online-update" here instead of the source.
    EXPECT_EQ(pluginTranslation(kNoUpdateSource), QString::fromUtf8(kNoUpdateSource));
}

// Follows one search from the dialog to its answer in Dutch. The application name set here has to
// turn up inside the message text.
TEST_F(UpdaterFixture, MessagesAndDialogSpeakTheChosenLanguage)
{
    m_updater->setLanguage(QStringLiteral("NL"));
    m_updater->setAppName(QStringLiteral("Ondivo Test"));
    // A stub that ends with 5 makes the search finish with the message that there is no update.
    writeInstaller(m_programDir, QStringLiteral("exit 5"));
    ModalRecorder recorder;
    QString title;
    QString button;
    // The recorder calls this from its timer while the dialog is open, so it has to be in place
    // before showConfigDialog(). The texts are read before the click, because the click ends the
    // dialog.
    recorder.dialogHandler = [&](QDialog* dialog) {
        title = dialog->windowTitle();
        button = dialog->findChild<QPushButton*>(QStringLiteral("btSearchNow"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btSearchNow")), Qt::LeftButton);
    };
    m_updater->showConfigDialog();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(title, QStringLiteral("Online-update"));
    EXPECT_EQ(button, QStringLiteral("Nu &zoeken"));
    // Must stop the test on failure, since boxes[0] is read next.
    ASSERT_EQ(recorder.boxes.size(), 1);
    EXPECT_EQ(recorder.boxes[0].title, QStringLiteral("Geen online-update"));
    EXPECT_EQ(recorder.boxes[0].text, QStringLiteral("Er is momenteel geen gratis online-update voor Ondivo Test beschikbaar."));
}

// The checks sit in the handler because the dialog can only be examined while it is open.
TEST_F(UpdaterFixture, SettingsDialogIsTheFormWithTheStoredIntervalChecked)
{
    ModalRecorder recorder;
    QDialog* seen = nullptr;
    recorder.dialogHandler = [&](QDialog* dialog) {
        seen = dialog;
        EXPECT_EQ(dialog->objectName(), QStringLiteral("configDlg"));
        EXPECT_STREQ(dialog->metaObject()->className(), "ConfigDlg");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Online-Aktualisierung"));
        EXPECT_TRUE(dialog->isModal());
        EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        // Fixed size: the window cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        const auto* label = dialog->findChild<QLabel*>(QStringLiteral("label"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_EQ(label->text(),
                  QStringLiteral("In welchem Intervall soll nach einer kostenlosen Online-Aktualisierung gesucht werden?"));
        // Names and texts are paired by index, so both lists must keep the same order: names[1],
        // rbWeekly, belongs to texts[1], "&wöchentlich".
        const QStringList names = {QStringLiteral("rbDaily"), QStringLiteral("rbWeekly"), QStringLiteral("rbMonthly"),
                                   QStringLiteral("rbNever")};
        const QStringList texts = {QStringLiteral("&täglich"), QStringLiteral("&wöchentlich"),
                                   QStringLiteral("&monatlich"), QStringLiteral("&nie")};
        for (int i = 0; i < names.size(); ++i) {
            const auto* radio = dialog->findChild<QRadioButton*>(names[i]);
            ASSERT_TRUE(radio) << names[i].toStdString();
            EXPECT_EQ(radio->text(), texts[i]);
        }
        // The stored weekly interval is the checked one.
        EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("rbWeekly"))->isChecked());
        const auto* search = dialog->findChild<QPushButton*>(QStringLiteral("btSearchNow"));
        ASSERT_TRUE(search);
        // A push button in a dialog is auto-default unless told otherwise, and Enter could then
        // start a search.
        EXPECT_FALSE(search->autoDefault());
        const auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        dialog->reject();
    };
    // Written before the dialog opens, so that it finds the value; 2 is the code for weekly.
    QSettings().setValue(QStringLiteral("ondUpdater/interval"), 2);
    m_updater->showConfigDialog();
    // Shows that the handler ran at all; without this the test would pass with none of its checks
    // made. The pointer is only tested, not followed, as the dialog may be gone by now.
    EXPECT_TRUE(seen);
}

// Each row stores an interval, opens the dialog, may click a radio button, and closes it in one of
// three ways. The codes are 0 never, 1 daily, 2 weekly and 3 monthly.
TEST_F(UpdaterFixture, SettingsDialogStoresOnOkKeepsOnCancelAndSearchesWithoutStoring)
{
    enum class Close { Ok, Cancel, SearchNow };
    struct Row
    {
        const char* name;
        QVariant stored; // invalid: absent
        const char* shown;
        const char* click; // radio button clicked, or none
        Close close;
        // An invalid value means that the key must still be absent, because QSettings::value()
        // returns an invalid QVariant for a missing key.
        QVariant after;
        bool searched;
    };
    // From a stored 0, choosing daily gives 1 after OK and leaves 0 after Cancel. OK without a
    // click still writes: an absent key and the unknown 7 both show monthly and end as 3.
    const QList<Row> rows = {
        {"absent, OK unchanged", QVariant(), "rbMonthly", nullptr, Close::Ok, 3, false},
        {"weekly to never, OK", 2, "rbWeekly", "rbNever", Close::Ok, 0, false},
        {"never to daily, OK", 0, "rbNever", "rbDaily", Close::Ok, 1, false},
        {"never to daily, Cancel", 0, "rbNever", "rbDaily", Close::Cancel, 0, false},
        {"absent, weekly, Cancel", QVariant(), "rbMonthly", "rbWeekly", Close::Cancel, QVariant(), false},
        {"monthly to weekly, search now", 3, "rbMonthly", "rbWeekly", Close::SearchNow, 3, true},
        {"an unknown code shows the form's monthly", 7, "rbMonthly", nullptr, Close::Ok, 3, false},
    };
    writeInstaller(m_programDir, QStringLiteral("exit 5"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the 3 written by the first row would still be there for the rows that need
        // an absent key.
        QSettings().clear();
        if (row.stored.isValid())
            QSettings().setValue(QStringLiteral("ondUpdater/interval"), row.stored);
        // The log grows over all rows, as they share one program folder, so only the difference
        // tells whether this row started the installer.
        const int runsBefore = loggedArguments(m_programDir).size();
        ModalRecorder recorder;
        QString shown;
        recorder.dialogHandler = [&](QDialog* dialog) {
            // Taken before the click below, which moves the check mark to another button.
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
                if (radio->isChecked())
                    shown = radio->objectName();
            }
            if (row.click) {
                // On the indicator: a short label does not reach the middle.
                auto* radio = dialog->findChild<QRadioButton*>(QString::fromLatin1(row.click));
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
                EXPECT_TRUE(radio->isChecked());
            }
            QAbstractButton* button = nullptr;
            auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (row.close == Close::Ok)
                button = box->button(QDialogButtonBox::Ok);
            else if (row.close == Close::Cancel)
                button = box->button(QDialogButtonBox::Cancel);
            else
                button = dialog->findChild<QPushButton*>(QStringLiteral("btSearchNow"));
            QTest::mouseClick(button, Qt::LeftButton);
        };
        m_updater->showConfigDialog();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(recorder.dialogsSeen, 1);
        EXPECT_EQ(shown, QString::fromLatin1(row.shown));
        EXPECT_EQ(QSettings().value(QStringLiteral("ondUpdater/interval")), row.after);
        EXPECT_EQ(loggedArguments(m_programDir).size() - runsBefore, row.searched ? 1 : 0);
        // A search with feedback always answers.
        EXPECT_EQ(recorder.titles(), row.searched ? QStringList{QString::fromUtf8(kNoUpdateSource)} : QStringList());
    }
}
