// Script dialogs built from descriptions (offscreen): layout in character
// units, read-back at OK with the range check, joined radio groups, the
// time limit, and help.
#include "PythonTestSupport.h"
#include "TestSupport.h"

#include "base/PyDict.h"
#include "python/DlgPyHelp.h"
#include "python/DlgPyUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <utility>

// Gives each test its own started interpreter and short builders for the nested dictionaries that
// describe a dialog. Tests keep the pointers to the inner dictionaries, because the dialog writes
// widget keys and results back into them.
class DlgPyUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        py = m_python.py();
        // A fatal failure here ends SetUp before the null pointer is used, and the test body is
        // then skipped.
        ASSERT_NE(py, nullptr);
        py->pySetPythonHome("");
        py->pyInitialize();
        ASSERT_TRUE(py->pyIsInitialized());
    }
    // GoogleTest runs this after a failed SetUp as well, so py may still be null.
    void TearDown() override
    {
        if (py)
            py->pyFinalize();
    }

    // Small builders; every object made is handed over to its container.
    PyObject* str(const char* text) { return py->pyStringFromString(text); }
    PyObject* num(int value) { return py->pyIntFromLong(value); }
    PyObject* list(std::initializer_list<PyObject*> items)
    {
        // The list is made at its full length and its slots are filled by index; until then they
        // hold no object.
        PyObject* l = py->pyListNew(qint64(items.size()));
        qint64 i = 0;
        for (PyObject* item : items)
            py->pyListSetItem(l, i++, item);
        return l;
    }
    PyObject* dict(std::initializer_list<std::pair<const char*, PyObject*>> items)
    {
        PyObject* d = py->pyDictNew();
        for (const auto& item : items)
            py->pyDictSetItemString(d, item.first, item.second);
        return d;
    }
    PyObject* item(PyObject* d, const char* key) { return py->pyDictGetItemString(d, key); }
    // Finds the widget the dialog made for a description element, through the key it left under
    // "hwnd". The result is null when the key is unknown or the widget is not a W, so callers
    // check it before use.
    template <class W>
    W* widget(DlgPyUser& dialog, PyObject* element)
    {
        return qobject_cast<W*>(dialog.widgetForKey(pyDictGetInt(element, "hwnd", 0)));
    }
    // A radio element stands for several buttons, so its keys are a list with one entry per item,
    // in item order. Null comes back when the dialog has left no list.
    QAbstractButton* radioButton(DlgPyUser& dialog, PyObject* element, int index)
    {
        PyObject* keys = item(element, "hwndList");
        return keys ? qobject_cast<QAbstractButton*>(dialog.widgetForKey(py->pyIntAsLong(py->pyListGetItem(keys, index))))
                    : nullptr;
    }
    // Clicks the real button instead of setting a result, so the check and the read-back tied to
    // OK take part in the test.
    void clickOk(DlgPyUser& dialog)
    {
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    pytest::PythonLibrary m_python;
    RororizideraInterface* py = nullptr;
};

TEST_F(DlgPyUserTest, CaptionOnlyGivesOkAndCancel)
{
    PyObject* description = dict({ { "caption", str("Nur Titel") } });
    DlgPyUser dialog(nullptr, description);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Nur Titel"));
    // Compared as a whole set: a Help button would fail this too, as the description gives no
    // help.
    EXPECT_EQ(dialog.buttonBox()->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    // Set up before exec, which does not return until the dialog is closed; the click on Cancel is
    // what ends it.
    pytest::onNextModal([](QWidget* modal) {
        QTest::mouseClick(static_cast<DlgPyUser*>(modal)->buttonBox()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
}

// Neither label gives a width or height, so the test covers the default sizes and works out every
// distance from the font.
TEST_F(DlgPyUserTest, VerticalBoxOfTwoLabelsWithPadding)
{
    PyObject* first = dict({ { "type", str("label") }, { "text", str("i") } });
    PyObject* second = dict({ { "type", str("label") }, { "text", str("l") } });
    PyObject* description = dict({ { "caption", str("Beispiel") },
                                   { "content", dict({ { "type", str("vBox") }, { "padding", num(5) },
                                                       { "content", list({ first, second }) } }) } });
    DlgPyUser dialog(nullptr, description);
    auto* a = widget<QLabel>(dialog, first);
    auto* b = widget<QLabel>(dialog, second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The size of one X in the dialog's font is the unit for the sizes below, which keeps the test
    // independent of the font installed.
    const QSize x = dialog.fontMetrics().size(Qt::TextSingleLine, QStringLiteral("X"));
    // Width 1 gives two characters; one line is one character high.
    EXPECT_EQ(a->width(), 2 * x.width());
    EXPECT_EQ(a->height(), x.height());
    EXPECT_EQ(b->geometry().size(), a->geometry().size());
    EXPECT_EQ(a->x(), 10);
    // The second label starts one label height and the padding of 5 below the first.
    EXPECT_EQ(b->y() - a->y(), a->height() + 5) << "padding between the children";
    // Box 2cw x (2ch + 5); the dialog adds the button box (91 x 91) and margins.
    EXPECT_EQ(dialog.width(), a->width() + 91 + 20);
    // If an X were 8 by 16, the labels would be 16 by 16 and the box 2 * 16 + 5 = 37 high, 57 with
    // margins, so the 91 of the button box would decide the height. The width would be 16 + 91 +
    // 20 = 127.
    EXPECT_EQ(dialog.height(), std::max(2 * a->height() + 5 + 20, 91));
    // The button box follows the content without a gap: left margin 10, then the label's width, at
    // the same top margin.
    EXPECT_EQ(dialog.buttonBox()->pos(), QPoint(a->width() + 10, 10));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "fixed size";
}

TEST_F(DlgPyUserTest, RangeCheckKeepsTheDialogOpenAndValuesComeBack)
{
    // 11 lies just above the maximum, so the first OK must be refused.
    PyObject* edit = dict({ { "type", str("edit") }, { "value", str("11") }, { "min", num(1) }, { "max", num(10) } });
    PyObject* free = dict({ { "type", str("edit") }, { "value", str("Text ä") }, { "min", num(1) } });
    // The number 3 among the items is dropped, which leaves two entries; the value 1 then picks
    // "zwei".
    PyObject* combo = dict({ { "type", str("combo") }, { "items", list({ str("eins"), str("zwei"), num(3) }) },
                             { "value", num(1) } });
    PyObject* check = dict({ { "type", str("check") }, { "text", str("Haken") }, { "value", num(0) } });
    PyObject* description = dict({ { "content", dict({ { "type", str("hBox") }, { "text", str("Rahmen") },
                                                       { "content", list({ edit, free, combo, check }) } }) } });
    DlgPyUser dialog(nullptr, description);
    // Shown without exec, so the test goes on running and can look at the open dialog between two
    // clicks on OK.
    dialog.show();
    auto* line = widget<QLineEdit>(dialog, edit);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(widget<QComboBox>(dialog, combo), nullptr);
    EXPECT_EQ(widget<QComboBox>(dialog, combo)->count(), 2) << "only str items";
    EXPECT_EQ(widget<QComboBox>(dialog, combo)->currentIndex(), 1);

    QString message;
    // The handler accepts the message box, since nobody else would close it. Title and text are
    // joined so that one comparison covers both.
    pytest::onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        message = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    clickOk(dialog);
    // Waits until the handler has filled message; if no box comes, the test stops here instead of
    // comparing an empty text.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QStringLiteral("Eingabefehler|Geben Sie bitte eine ganze Zahl zwischen 1 und 10 ein!"));
    EXPECT_TRUE(dialog.isVisible());
    // After the refusal the focus is on the field to be corrected.
    EXPECT_EQ(dialog.focusWidget(), line);
    // The guard keeps a missing entry from being turned into a std::string from a null pointer; it
    // becomes an empty text and fails the comparison.
    EXPECT_EQ(item(edit, "value") ? std::string(py->pyStringAsString(item(edit, "value"))) : std::string(), "11")
        << "nothing written back yet";

    // 7 is within 1 to 10. The combo box and the check box are changed as well, so their new
    // values differ from those in the description and show that OK wrote them.
    line->setText(QStringLiteral("7"));
    line->setCursorPosition(1);
    widget<QComboBox>(dialog, combo)->setCurrentIndex(0);
    QTest::mouseClick(widget<QCheckBox>(dialog, check), Qt::LeftButton);
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(pyDictGetString(edit, "value"), "7");
    // With nothing selected, both ends of the selection are the cursor position, here 1 after the
    // single digit.
    EXPECT_EQ(pyDictGetInt(edit, "sel0", -1), 1);
    EXPECT_EQ(pyDictGetInt(edit, "sel1", -1), 1);
    EXPECT_EQ(pyDictGetString(free, "value"), "Text ä") << "only min given: no check";
    EXPECT_EQ(pyDictGetInt(combo, "value", -1), 0);
    EXPECT_EQ(pyDictGetInt(check, "value", -1), 1);
}

TEST_F(DlgPyUserTest, PreselectedEditGetsTheFocus)
{
    // A tuple of start and end, the end not included: 1 and 3 select "bc" in "abcdef".
    PyObject* sel = py->pyBuildValue("(ii)", 1, 3);
    PyObject* edit = dict({ { "type", str("edit") }, { "value", str("abcdef") }, { "sel", sel } });
    PyObject* description = dict({ { "content", dict({ { "type", str("vBox") },
                                                       { "content", list({ dict({ { "type", str("label") },
                                                                                  { "text", str("Name:") } }),
                                                                           edit }) } }) } });
    DlgPyUser dialog(nullptr, description);
    auto* line = widget<QLineEdit>(dialog, edit);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->selectedText(), QStringLiteral("bc"));
    // The dialog is not shown in this test; focusWidget still names the child last given the
    // focus, and that is the edit although the label comes first.
    EXPECT_EQ(dialog.focusWidget(), line);
}

TEST_F(DlgPyUserTest, RadioExtJoinsTheGroupBefore)
{
    PyObject* radio = dict({ { "type", str("radio") }, { "items", list({ str("a"), str("b") }) }, { "value", num(0) } });
    // The value 5 fits neither of its two items, and 7 below does not fit the single item of the
    // third element, so at the start only "a" is checked.
    PyObject* joined = dict({ { "type", str("radioExt") }, { "items", list({ str("c"), str("d") }) },
                              { "value", num(5) }, { "text", str("Mehr") } });
    PyObject* second = dict({ { "type", str("radioExt") }, { "items", list({ str("e") }) }, { "value", num(7) } });
    PyObject* description = dict({ { "content", dict({ { "type", str("vBox") },
                                                       { "content", list({ radio, joined, second }) } }) } });
    DlgPyUser dialog(nullptr, description);
    dialog.show();
    QAbstractButton* a = radioButton(dialog, radio, 0);
    QAbstractButton* d = radioButton(dialog, joined, 1);
    QAbstractButton* e = radioButton(dialog, second, 0);
    ASSERT_TRUE(a && d && e);
    EXPECT_TRUE(a->isChecked());
    // The clicks go d, e, d: the first takes the mark from another element, the second passes it
    // on to the third, and the last brings it back, so d is the one selected at OK.
    QTest::mouseClick(d, Qt::LeftButton);
    EXPECT_FALSE(a->isChecked()) << "one exclusive group across the elements";
    QTest::mouseClick(e, Qt::LeftButton);
    EXPECT_FALSE(d->isChecked());
    QTest::mouseClick(d, Qt::LeftButton);
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(pyDictGetInt(radio, "value", -1), 0) << "unchanged: none of its buttons selected";
    // d is the fourth button of the joined group, but 1 in its own list, and that is what is
    // written.
    EXPECT_EQ(pyDictGetInt(joined, "value", -1), 1) << "index within its own items";
    // The 7 stays as given, so an element without a selected button is not overwritten, not even
    // with a marker for none.
    EXPECT_EQ(pyDictGetInt(second, "value", -1), 7);
}

TEST_F(DlgPyUserTest, TimeLimitClosesUnlessAKeyIsPressed)
{
    // One row per kind of input before the limit runs out, with the outcome expected when nothing
    // more happens.
    struct Case {
        const char* name;
        bool key;
        int mouseMoves;
        bool closesByItself;
    };
    // A single mouse move does not stop the closing, a second one does, and one key press is
    // enough.
    const Case cases[] = {
        { "untouched", false, 0, true },
        { "one mouse move", false, 1, true },
        { "two mouse moves", false, 2, false },
        { "key press", true, 0, false },
    };
    for (const Case& c : cases) {
        // Description and dialog are made afresh in each pass, so every case starts with a full
        // limit of its own.
        PyObject* description = dict({ { "caption", str("Zeit") }, { "timeout", num(150) } });
        DlgPyUser dialog(nullptr, description);
        ASSERT_NE(dialog.timer(), nullptr);
        dialog.show();
        if (c.key)
            QTest::keyClick(&dialog, Qt::Key_A);
        for (int i = 0; i < c.mouseMoves; ++i) {
            // The position shifts by one from move to move, so the second event is a real
            // movement. sendEvent delivers it at once and straight to the dialog, which keeps the
            // number of moves exact.
            QMouseEvent move(QEvent::MouseMove, QPointF(5 + i, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&dialog, &move);
        }
        QElapsedTimer clock;
        clock.start();
        // A closing is waited for generously (a busy machine may be slow);
        // that none comes, for four times the limit.
        testsupport::waitUntil([&] { return !dialog.isVisible(); }, c.closesByItself ? 20000 : 600);
        // The dialog must be gone in the first two cases and still open in the others.
        EXPECT_EQ(!dialog.isVisible(), c.closesByItself) << c.name;
        // Running out of time gives the same result as Cancel.
        if (c.closesByItself)
            EXPECT_EQ(dialog.result(), int(QDialog::Rejected)) << c.name;
    }
}

TEST_F(DlgPyUserTest, HelpTextAndHelpFile)
{
    {
        // A help text alone adds the Help button and is shown in a message box.
        PyObject* description = dict({ { "help", str("Hilfetext mit ü") } });
        DlgPyUser dialog(nullptr, description);
        QPushButton* help = dialog.buttonBox()->button(QDialogButtonBox::Help);
        ASSERT_NE(help, nullptr);
        QString shown;
        pytest::onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        });
        QTest::mouseClick(help, Qt::LeftButton);
        // Compared right after the click with no waiting, so the box has to be opened and closed
        // within that click.
        EXPECT_EQ(shown, QStringLiteral("Hilfe|Hilfetext mit ü"));
    }
    {
        // Declared before the dialog, so the directory and its page outlast it and are removed at
        // the end of the block.
        QTemporaryDir dir;
        // Only this page is created; the Plug.chm named in the description does not exist. The
        // help is found by the base name with "-de-DE.html" added, in the same directory.
        QFile html(dir.filePath(QStringLiteral("Plug-de-DE.html")));
        ASSERT_TRUE(html.open(QIODevice::WriteOnly));
        html.write("<html><body>Hilfe</body></html>");
        // Closing writes the text out before the dialog can read the file.
        html.close();
        // Kept in a variable because constData points into it while the string object is made.
        const QByteArray chm = dir.filePath(QStringLiteral("Plug.chm")).toUtf8();
        PyObject* description = dict({ { "chm", str(chm.constData()) } });
        DlgPyUser dialog(nullptr, description);
        QPushButton* help = dialog.buttonBox()->button(QDialogButtonBox::Help);
        ASSERT_NE(help, nullptr);
        QUrl source;
        pytest::onNextModal([&](QWidget* modal) {
            auto* browser = qobject_cast<DlgPyHelp*>(modal);
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->windowTitle(), QStringLiteral("Hilfe zum Plugin"));
            // The address is copied before accept closes the help window and compared after the
            // click.
            source = browser->browser()->source();
            browser->accept();
        });
        QTest::mouseClick(help, Qt::LeftButton);
        EXPECT_EQ(source, QUrl::fromLocalFile(html.fileName()));
    }
}
