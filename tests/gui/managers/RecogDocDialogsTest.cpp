/*
 * These tests drive the dialogs for a new recognition document and for a missing audio file by
 * clicks and typed text, then read back the record handed to the dialog. CreateRecogDocDlg holds
 * on to the caller's RecogAudioSource and writes sample range, channels, method and content kind
 * into it while the user is still choosing, so the checks read that record and not the dialog. The
 * GuiRecogDocCom test takes the longer way: it emits the signals of RecogDocCom and looks at what
 * the connected GUI left in the arguments. The records are declared outside the dialogs' scopes
 * because they are read after a dialog has gone.
 */
#include "dialogs/CreateRecogDocDlg.h"
#include "managers/GuiRecogDocCom.h"
#include "dialogs/QueryAudioFileDlg.h"

#include "../shell/GuiTestKit.h"
#include "document/RecogDocCom.h"
#include "document/RecogAudioSource.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Stereo mode 1 and two channels are set on purpose: the dialog is expected to turn them into 0
// and 1, which would go unnoticed if the record began with those values.
RecogAudioSource dialogTestRecording(qint64 seconds, int rate, int method = 5)
{
    RecogAudioSource info;
    info.valid = true;
    info.file.sampleRate = rate;
    // The product is formed in 64 bits and then narrowed, so seconds times rate has to stay below
    // 2^31. The largest use here is 200 * 48000 = 9600000.
    info.file.sampleCount = static_cast<int>(seconds * rate);
    info.spec.method = method;
    info.spec.stereoMode = 1;
    info.spec.specChannels = 2;
    return info;
}

QPushButton* dialogTestOkButton(CreateRecogDocDlg& dlg)
{
    return dlg.buBox->button(QDialogButtonBox::Ok);
}
} // namespace

TEST(CreateRecogDocDlg, ShowsTheDurationAndNeedsAContentChoice)
{
    struct Case {
        qint64 seconds;
        const char* end;
    };
    // 205 s is 3 * 60 + 25 and shows no hours; 3725 s is 3600 + 2 * 60 + 5, where the minutes get
    // a leading zero.
    const Case cases[] = {{205, "3:25"}, {3725, "1:02:05"}};
    for (const Case& c : cases) {
        RecogAudioSource info = dialogTestRecording(c.seconds, 1000);
        CreateRecogDocDlg dlg(info);
        EXPECT_EQ(dlg.edAreaTime0->text(), QStringLiteral("0:00"));
        EXPECT_EQ(dlg.edAreaTime1->text(), QString::fromLatin1(c.end));
        EXPECT_TRUE(dlg.rbAreaComplete->isChecked());
        EXPECT_FALSE(dlg.edAreaTime0->isEnabled());
        EXPECT_FALSE(dialogTestOkButton(dlg)->isEnabled()); // no content chosen yet
        EXPECT_EQ(info.spec.firstSample, 0);
        // The last sample is inclusive: 205 s at rate 1000 gives 205000 samples and the range 0 to
        // 204999.
        EXPECT_EQ(info.spec.lastSample, info.file.sampleCount - 1);
        EXPECT_EQ(info.spec.stereoMode, 0);
        EXPECT_EQ(info.spec.specChannels, 1);
        // The dialog is never shown here, so isVisible() would be false for any child;
        // isVisibleTo() tells whether the group would appear along with the dialog.
        EXPECT_FALSE(dlg.grpDocVers->isVisibleTo(&dlg));
        QTest::mouseClick(dlg.rbInstrOnlyPiano, Qt::LeftButton);
        EXPECT_TRUE(dialogTestOkButton(dlg)->isEnabled());
        EXPECT_EQ(info.file.instrSet.kind, 0);
    }
}

// Files that wait for a dialog are offered one after another: each dialog
// names its recording in the title, a record without a file name (the tests'
// own records) keeps the plain title.
TEST(CreateRecogDocDlg, TitleNamesTheRecording)
{
    struct Case {
        const char* fileName;
        const char* title;
    };
    // A file name that itself holds %1 must reach the title unchanged, although QString::arg()
    // would take it for a place marker.
    const Case cases[] = {
        {"", "Neues Projekt aus Audio-Datei"},
        {"b.wav", "Neues Projekt aus Audio-Datei \u2013 b.wav"},
        {"Lied %1 (live).mp3", "Neues Projekt aus Audio-Datei \u2013 Lied %1 (live).mp3"},
    };
    for (const Case& c : cases) {
        RecogAudioSource info = dialogTestRecording(60, 1000);
        info.file.fileName = QString::fromUtf8(c.fileName);
        info.file.folder = QStringLiteral("/tmp/aufnahmen");
        CreateRecogDocDlg dlg(info);
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.title)) << c.fileName;
    }
}

TEST(CreateRecogDocDlg, SectionInputTable)
{
    const int r = 48000;
    struct Case {
        const char* begin;
        const char* end;
        bool ok;
        qint64 first;
        qint64 last;
    };
    // The end time includes its whole second, so 1:00 to 1:00 is valid and covers 60 * 48000 =
    // 2880000 to 61 * 48000 = 2928000. The -1 values in the refused rows are never compared.
    const Case cases[] = {
        {"1:00", "1:00", true, 60LL * r, 61LL * r},
        {"0:10", "2:00", true, 10LL * r, 121LL * r},
        {"2:00", "1:00", false, -1, -1},
        {"", "1:00", false, -1, -1},
        {"abc", "1:00", false, -1, -1},
        {"0:00", "x:y", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << " - " << c.end);
        RecogAudioSource info = dialogTestRecording(200, r);
        CreateRecogDocDlg dlg(info);
        // With the content chosen first, the state of the OK button depends on the two times
        // alone.
        QTest::mouseClick(dlg.rbInstrClassic, Qt::LeftButton);
        QTest::mouseClick(dlg.rbAreaSection, Qt::LeftButton);
        EXPECT_TRUE(dlg.edAreaTime0->isEnabled());
        const int firstBefore = info.spec.firstSample;
        const int lastBefore = info.spec.lastSample;
        // Both fields at once, as after typing.
        dlg.edAreaTime0->blockSignals(true);
        // If this change were signalled, the row 2:00 to 1:00 would first be seen as 2:00 to 3:20,
        // the recording's end, which is a valid section and would alter the range that must stay
        // untouched.
        dlg.edAreaTime0->setText(QString::fromLatin1(c.begin));
        dlg.edAreaTime0->blockSignals(false);
        dlg.edAreaTime1->setText(QString::fromLatin1(c.end));
        EXPECT_EQ(dialogTestOkButton(dlg)->isEnabled(), c.ok);
        if (c.ok) {
            EXPECT_EQ(info.spec.firstSample, c.first);
            EXPECT_EQ(info.spec.lastSample, c.last);
            EXPECT_TRUE(dlg.edAreaTime0->toolTip().isEmpty());
        } else {
            EXPECT_EQ(info.spec.firstSample, firstBefore);
            EXPECT_EQ(info.spec.lastSample, lastBefore);
            // Which field carries the complaint depends on the row, so one tooltip on either of
            // them is enough.
            EXPECT_FALSE(dlg.edAreaTime0->toolTip().isEmpty() && dlg.edAreaTime1->toolTip().isEmpty());
        }
    }
}

TEST(CreateRecogDocDlg, LongRecordingRangeIsComputedWithoutOverflow)
{
    // (e+1)·r = 22801 · 96000 lies beyond 32 bits; it must be limited to the
    // last sample, not wrap around.
    RecogAudioSource info;
    info.valid = true;
    info.file.sampleRate = 96000;
    // Two billion samples still fit an int and last about 20833 s, or 5:47:13, so the begin typed
    // below lies inside the recording and the end beyond it.
    info.file.sampleCount = 2000000000;
    CreateRecogDocDlg dlg(info);
    QTest::mouseClick(dlg.rbInstrOnlyPiano, Qt::LeftButton);
    QTest::mouseClick(dlg.rbAreaSection, Qt::LeftButton);
    dlg.edAreaTime0->setText(QStringLiteral("5:00:00"));
    dlg.edAreaTime1->setText(QStringLiteral("6:20:00"));
    EXPECT_TRUE(dialogTestOkButton(dlg)->isEnabled());
    EXPECT_EQ(info.spec.firstSample, 18000LL * 96000);
    EXPECT_EQ(info.spec.lastSample, 1999999999);
}

TEST(CreateRecogDocDlg, ContentKindsMethodsAndCancel)
{
    struct Case {
        int method;
        int button; // 0 piano, 1 classic, 2 pop, 3 pop with singing
        int kind;
        bool singing;
    };
    // The kind depends on the method as well as on the button: pop with singing gives kind 2 with
    // method 5 but kind 1 with method 3.
    const Case cases[] = {
        {5, 0, 0, false}, {5, 1, 1, false}, {5, 2, 2, false}, {5, 3, 2, true}, {3, 3, 1, true}, {4, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.button);
        RecogAudioSource info = dialogTestRecording(60, 1000, c.method);
        CreateRecogDocDlg dlg(info);
        EXPECT_EQ(dlg.cbDocVers->currentData().toInt(), c.method);
        // The order must match the numbers of Case::button, which index this array.
        QRadioButton* buttons[] = {dlg.rbInstrOnlyPiano, dlg.rbInstrClassic, dlg.rbInstrPopWithoutSinging,
                                   dlg.rbInstrPopWithSinging};
        QTest::mouseClick(buttons[c.button], Qt::LeftButton);
        EXPECT_EQ(info.spec.method, c.method);
        EXPECT_EQ(info.file.instrSet.kind, c.kind);
        EXPECT_EQ(info.file.instrSet.withSinging, c.singing);
    }

    RecogAudioSource info = dialogTestRecording(60, 1000);
    {
        CreateRecogDocDlg dlg(info);
        QTest::mouseClick(dlg.buMore, Qt::LeftButton);
        EXPECT_TRUE(dlg.grpDocVers->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.buMore->text(), QStringLiteral("Weniger"));
        // The entry at index 2 stands for method 3; the record takes it over at once, before the
        // dialog is closed.
        dlg.cbDocVers->setCurrentIndex(2);
        EXPECT_EQ(info.spec.method, 3);
        dlg.reject();
    }
    EXPECT_FALSE(info.valid);
    RecogAudioSource accepted = dialogTestRecording(60, 1000);
    {
        CreateRecogDocDlg dlg(accepted);
        QTest::mouseClick(dlg.rbInstrOnlyPiano, Qt::LeftButton);
        dialogTestOkButton(dlg)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(accepted.valid);
}

TEST(GuiRecogDocCom, SilentGuiAsksNothing)
{
    guitest::GuiScene scene;
    RecogDocCom* com = scene.kernel->recogDocCom();
    ASSERT_NE(com, nullptr);
    scene.gui->setSilent(true);
    RecogAudioSource info = dialogTestRecording(60, 1000);
    // A full copy lets the comparison below catch a change in whatever fields operator== covers,
    // not just in the valid flag.
    const RecogAudioSource before = info;
    emit com->si_createFromAudioFile(info); // would block on a dialog if one came
    EXPECT_EQ(info, before);
    // Without this the next signal would bring up no dialog, and the prepared answer would find
    // nothing to reject.
    scene.gui->setSilent(false);

    // A dialog answered by the user: cancel clears the valid flag.
    guitest::answerNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<CreateRecogDocDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->reject();
    });
    // The answer has to be arranged before this call, which returns only once the dialog is
    // closed.
    emit com->si_createFromAudioFile(info);
    EXPECT_FALSE(info.valid);

    // The audio-file question: the file dialog cancelled gives an empty name.
    QString name = QStringLiteral("/tmp/gesucht.wav");
    // Calling reject by its name works for any QDialog, so the class of the file dialog need not
    // be known.
    guitest::answerNextModal([](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); });
    emit com->si_selectAudioFile(name);
    EXPECT_TRUE(name.isEmpty());
}

TEST(QueryAudioFileDlg, ButtonsAndEscape)
{
    RecogDocComQueryAudioFile query;
    query.title = QStringLiteral("Die Audio-Datei fehlt.");
    query.text = QStringLiteral("<p>Details</p>");
    query.buttonText = QStringLiteral("Andere Datei wählen...");
    // A starting text that no button produces shows that Escape really writes an answer.
    query.answer = QStringLiteral("unverändert");
    {
        QueryAudioFileDlg dlg(query);
        dlg.show();
        EXPECT_FALSE(dlg.forceButton()->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.selectButton()->text(), query.buttonText);
        EXPECT_GE(dlg.selectButton()->width(), 300);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(query.answer, QStringLiteral("CANCEL"));
    }
    // The flag is set before the next dialog is built, and that dialog then offers the force
    // button.
    query.acceptAllowed = true;
    {
        QueryAudioFileDlg dlg(query);
        dlg.show();
        EXPECT_TRUE(dlg.forceButton()->isVisibleTo(&dlg));
        QTest::mouseClick(dlg.forceButton(), Qt::LeftButton);
        EXPECT_EQ(query.answer, QStringLiteral("FORCE"));
    }
    {
        // The record still holds FORCE from the block before, so SELECT can only come from this
        // click.
        QueryAudioFileDlg dlg(query);
        dlg.show();
        QTest::mouseClick(dlg.selectButton(), Qt::LeftButton);
        EXPECT_EQ(query.answer, QStringLiteral("SELECT"));
    }
}
