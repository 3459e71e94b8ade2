/*
 * Exercises the widget helpers against real Qt widgets: message boxes, file dialogs, menus, tool
 * bars, combo boxes, style sheets and geometry. Calls that open a box, dialog or menu block until
 * it closes, so a polling timer must be started before the call; it then fires inside the nested
 * event loop, records what is shown and closes it. The results are compared after the blocking
 * call has returned. The file dialog tests also share state through QSettings, which they set up
 * before use and remove at the end.
 */
#include "tools/GuiTools.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `inspect` on the next modal widget that appears (once).
void guiToolsOnNextModal(std::function<void(QWidget*)> inspect)
{
    // Parented to the application because the timer must outlive this function: the modal widget
    // appears only after the caller goes on.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        // Until a modal widget is up, a tick does nothing and the timer simply tries again.
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before inspect runs, since inspect may start event processing of its own and
            // the timer would then fire a second time.
            timer->stop();
            // Deleted later, not at once: this lambda belongs to a connection of the timer and is
            // still running.
            timer->deleteLater();
            inspect(w);
        }
    });
    timer->start(10);
}

// Translates the message-box button texts of one context only.
class GuiToolsContextTranslator : public QTranslator
{
public:
    // Only the pointer is kept, so the context string must outlive the translator; a string
    // literal does.
    explicit GuiToolsContextTranslator(const char* context)
        : m_context(context)
    {
    }
    // A QTranslator without a loaded file reports itself as empty, although this one does have
    // texts to give.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Compares the characters, not the pointers. The null string tells Qt that there is no
        // translation here, so texts of other contexts keep their source form.
        if (qstrcmp(context, m_context) != 0)
            return QString();
        // The angle brackets make a translated text recognizable: "&Speichern" becomes
        // "<&Speichern>".
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }

private:
    const char* m_context;
};

// Test programs run in parallel processes over one settings file: each test
// that stores a folder uses a key of its own.
const char kGuiToolsKey[] = "test/guiToolsLastDir";
const char kGuiToolsDialogKey[] = "test/guiToolsDialogLastDir";

} // namespace

// ---------------------------------------------------------------------------
// Message boxes

TEST(GuiToolsTest, MessageBoxWithoutTitleUsesTheTextAsWindowTitle)
{
    QString windowTitle, text, info;
    int icon = -1;
    // Capturing locals by reference works because the box is opened and closed within the blocking
    // call below, while they still exist.
    guiToolsOnNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // On failure this leaves the lambda only, not the test function.
        ASSERT_TRUE(box);
        windowTitle = box->windowTitle();
        text = box->text();
        info = box->informativeText();
        icon = box->icon();
        // Ends the box's event loop; the value given here is what the blocking call returns.
        box->done(QMessageBox::Ok);
    });
    // With an empty title the texts move up by one: "Datei" becomes the window title and "Nicht
    // gefunden" the main text, which leaves the informative text empty.
    const int result = showWarning(nullptr, QString(), QStringLiteral("Datei"), QStringLiteral("Nicht gefunden"));
    EXPECT_EQ(QMessageBox::Ok, result);
    EXPECT_EQ(QStringLiteral("Datei"), windowTitle);
    EXPECT_EQ(QStringLiteral("Nicht gefunden"), text);
    EXPECT_TRUE(info.isEmpty());
    EXPECT_EQ(QMessageBox::Warning, icon);

    guiToolsOnNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        windowTitle = box->windowTitle();
        text = box->text();
        info = box->informativeText();
        box->done(QMessageBox::No);
    });
    // With a title given, all three texts stay in their own places.
    EXPECT_EQ(QMessageBox::No, showQuestion(nullptr, QStringLiteral("T"), QStringLiteral("X"), QStringLiteral("I")));
    EXPECT_EQ(QStringLiteral("T"), windowTitle);
    EXPECT_EQ(QStringLiteral("X"), text);
    EXPECT_EQ(QStringLiteral("I"), info);
}

TEST(GuiToolsTest, SaveAndDiscardButtonsCarryTheProgramsTexts)
{
    QString save, discard;
    bool hasCheckBox = false;
    guiToolsOnNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // The button exists only because Save is among the buttons requested below; the same goes
        // for Discard.
        save = box->button(QMessageBox::Save)->text();
        discard = box->button(QMessageBox::Discard)->text();
        hasCheckBox = box->checkBox() != nullptr;
        box->done(QMessageBox::Discard);
    });
    auto* check = new QCheckBox(QStringLiteral("Nicht mehr fragen"));
    // Closing with Discard while Save is the default button shows that the pressed button is
    // returned, not the default.
    const int result = msgBoxHelper(nullptr, QMessageBox::Question, QStringLiteral("T"), QStringLiteral("X"), QString(),
                                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
                                    check);
    EXPECT_EQ(QMessageBox::Discard, result);
    EXPECT_EQ(QStringLiteral("&Speichern"), save);
    EXPECT_EQ(QStringLiteral("&Verwerfen"), discard);
    EXPECT_TRUE(hasCheckBox);

    // The texts are translated in the program's own context.
    GuiToolsContextTranslator translator("Tools_msgBoxHelper");
    // Installed before the box is built, as the button texts are looked up then. The translator
    // answers for one context only, so brackets in the result prove which context was used.
    QCoreApplication::installTranslator(&translator);
    guiToolsOnNextModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        save = box->button(QMessageBox::Save)->text();
        box->done(QMessageBox::Save);
    });
    showCritical(nullptr, QStringLiteral("T"), QStringLiteral("X"), QString(), QMessageBox::Save | QMessageBox::Discard);
    // Later tests in the same process expect the untranslated texts.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(QStringLiteral("<&Speichern>"), save);
}

// ---------------------------------------------------------------------------
// File dialogs

TEST(GuiToolsTest, FileDialogStartFolders)
{
    // Two different existing folders, so that each result shows which of them was taken.
    QTemporaryDir stored;
    QTemporaryDir fallback;
    // A value left over from an earlier run would be used in place of the default folder.
    QSettings().remove(QLatin1String(kGuiToolsKey));

    // Nothing stored: the default folder.
    EXPECT_EQ(fallback.path() + QStringLiteral("/a.mid"),
              fileDlgStartPath(QStringLiteral("a.mid"), QLatin1String(kGuiToolsKey), fallback.path()));
    QSettings().setValue(QLatin1String(kGuiToolsKey), stored.path());
    EXPECT_EQ(stored.path() + QStringLiteral("/a.mid"),
              fileDlgStartPath(QStringLiteral("a.mid"), QLatin1String(kGuiToolsKey), fallback.path()));
    // Without a file name the result is the folder alone, with no slash at its end.
    EXPECT_EQ(stored.path(), fileDlgStartPath(QString(), QLatin1String(kGuiToolsKey), fallback.path()));
    // An absolute file name ignores the stored folder.
    EXPECT_EQ(QStringLiteral("/somewhere/b.xml"),
              fileDlgStartPath(QStringLiteral("/somewhere/b.xml"), QLatin1String(kGuiToolsKey), fallback.path()));
    // A stored folder that went away falls back to the default folder, unless that is ".".
    QSettings().setValue(QLatin1String(kGuiToolsKey), stored.path() + QStringLiteral("/gone"));
    EXPECT_EQ(fallback.path(), fileDlgStartPath(QString(), QLatin1String(kGuiToolsKey), fallback.path()));
    // With "." as the default, the missing stored folder is returned unchanged.
    EXPECT_EQ(stored.path() + QStringLiteral("/gone"),
              fileDlgStartPath(QString(), QLatin1String(kGuiToolsKey), QStringLiteral(".")));
    QSettings().remove(QLatin1String(kGuiToolsKey));
}

TEST(GuiToolsTest, SaveDialogFilterFollowsTheSuffix)
{
    // Three filters compete for "Lied.MID". The suffix is compared without regard to case, the
    // first filter naming it wins over the later "MIDI klein", and the catch-all does not count as
    // a match although it stands first.
    const QString filter = QStringLiteral("Alle Dateien (*);;MIDI (*.mid *.midi);;MIDI klein (*.mid)");
    EXPECT_EQ(QStringLiteral("MIDI (*.mid *.midi)"), fileDlgFilterForSuffix(QStringLiteral("Lied.MID"), filter));
    // No suffix and an unknown suffix both give an empty string, so the caller can tell that
    // nothing fits.
    EXPECT_EQ(QString(), fileDlgFilterForSuffix(QStringLiteral("Lied"), filter));
    EXPECT_EQ(QString(), fileDlgFilterForSuffix(QStringLiteral("Lied.wav"), filter));
}

TEST(GuiToolsTest, FileDialogsStartInTheStoredFolderAndRememberTheChoice)
{
    QTemporaryDir stored;
    QTemporaryDir chosen;
    QSettings().setValue(QLatin1String(kGuiToolsDialogKey), stored.path());
    const QString filter = QStringLiteral("Alle Dateien (*);;MIDI (*.mid *.midi)");

    QString startDir, preselected;
    guiToolsOnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dlg);
        // Read before setDirectory below moves the dialog to another folder.
        startDir = dlg->directory().absolutePath();
        preselected = dlg->selectedNameFilter();
        dlg->setDirectory(chosen.path());
        testsupport::chooseFile(*dlg, chosen.path() + QStringLiteral("/neu.mid"));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    QString selected;
    // The proposed name "Lied.MID" has no folder, so the stored one is used, and its suffix
    // decides which filter is preselected.
    const QString path = saveFileDlg(nullptr, QStringLiteral("Speichern"), QStringLiteral("Lied.MID"), filter,
                                     QLatin1String(kGuiToolsDialogKey), QString(), &selected);
    // Both sides go through QDir so that they are written in the same form.
    EXPECT_EQ(QDir(stored.path()).absolutePath(), startDir);
    EXPECT_EQ(QStringLiteral("MIDI (*.mid *.midi)"), preselected);
    EXPECT_EQ(QStringLiteral("MIDI (*.mid *.midi)"), selected);
    EXPECT_EQ(chosen.path() + QStringLiteral("/neu.mid"), path);
    // What is remembered is the folder of the chosen file, not the file itself.
    EXPECT_EQ(chosen.path(), QSettings().value(QLatin1String(kGuiToolsDialogKey)).toString());

    // A cancelled open dialog returns nothing and keeps the stored folder.
    guiToolsOnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dlg);
        startDir = dlg->directory().absolutePath();
        dlg->reject();
    });
    EXPECT_TRUE(openFileDlg(nullptr, QStringLiteral("Öffnen"), QString(), filter, QLatin1String(kGuiToolsDialogKey))
                    .isEmpty());
    // The open dialog starts where the save dialog ended, because both were given the same
    // settings key.
    EXPECT_EQ(QDir(chosen.path()).absolutePath(), startDir);
    EXPECT_EQ(chosen.path(), QSettings().value(QLatin1String(kGuiToolsDialogKey)).toString());
    QSettings().remove(QLatin1String(kGuiToolsDialogKey));
}

// ---------------------------------------------------------------------------
// Menus, tool bars and actions

TEST(GuiToolsTest, ExecMenuOpensBelowTheAnchorAndNotTwiceInARow)
{
    QWidget window;
    window.resize(200, 100);
    auto* anchor = new QPushButton(QStringLiteral("Menü"), &window);
    anchor->setGeometry(20, 30, 80, 24);
    // The window is shown so that the anchor has a real position on the screen.
    window.show();
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("Eins"));
    menu.addAction(QStringLiteral("Zwei"));

    QPoint shownAt;
    // guiToolsOnNextModal cannot serve here: a menu is a popup, not a modal widget. The timer
    // belongs to the menu and goes away with it.
    auto* timer = new QTimer(&menu);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (menu.isVisible()) {
            timer->stop();
            // The position is taken while the menu is still open.
            shownAt = menu.pos();
            // Return triggers the active entry, so it is set first. That closes the menu and makes
            // execMenu return the entry.
            menu.setActiveAction(first);
            QTest::keyClick(&menu, Qt::Key_Return);
        }
    });
    timer->start(10);
    EXPECT_EQ(first, execMenu(anchor, &menu, true, 3));
    // The last argument is the gap below the anchor: with a height of 24 and a gap of 3, the
    // menu's corner lies at y = 27 in the anchor's coordinates.
    EXPECT_EQ(anchor->mapToGlobal(QPoint(0, anchor->height() + 3)), shownAt);

    // Right after closing: nothing is shown.
    bool shown = false;
    // Connected only now, so that the first opening does not count.
    QObject::connect(&menu, &QMenu::aboutToShow, [&] { shown = true; });
    // Must follow the first call directly, because the refusal depends on the menu having just
    // closed. The timer has stopped, so a menu that did open would stay open and block the test.
    EXPECT_EQ(nullptr, execMenu(anchor, &menu, true, 0));
    EXPECT_FALSE(shown);
}

TEST(GuiToolsTest, ToolBarActionsAndShortcutToolTips)
{
    QToolBar bar;
    QAction repeat(QStringLiteral("Weiter"), nullptr);
    // With the last two arguments given, the button gets its own style and auto-repeat. The plain
    // action below gets neither and keeps the style of the bar.
    addToolBarAction(&bar, &repeat, Qt::ToolButtonTextBesideIcon, 1);
    // The tool bar creates the button itself, so it can be reached only through its action.
    auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(&repeat));
    ASSERT_TRUE(button);
    EXPECT_EQ(Qt::ToolButtonTextBesideIcon, button->toolButtonStyle());
    EXPECT_TRUE(button->autoRepeat());
    QAction plain(QStringLiteral("Plain"), nullptr);
    addToolBarAction(&bar, &plain);
    auto* plainButton = qobject_cast<QToolButton*>(bar.widgetForAction(&plain));
    EXPECT_EQ(bar.toolButtonStyle(), plainButton->toolButtonStyle());
    EXPECT_FALSE(plainButton->autoRepeat());

    QAction action(QStringLiteral("Kopieren"), nullptr);
    action.setToolTip(QStringLiteral("Kopieren"));
    addShortcutsToToolTip(&action, QStringLiteral("mehr"));
    EXPECT_EQ(QStringLiteral("Kopieren"), action.toolTip()); // no shortcuts: unchanged
    action.setShortcuts({ QKeySequence(Qt::CTRL + Qt::Key_C), QKeySequence(Qt::CTRL + Qt::Key_Insert) });
    // The limit of 1 keeps the first of the two shortcuts; the extra text does not count towards
    // it and comes last.
    addShortcutsToToolTip(&action, QStringLiteral("mehr"), 1);
    EXPECT_EQ(QStringLiteral("Kopieren [Ctrl+C; mehr]"), action.toolTip());
    QAction other(QStringLiteral("Anderes"), nullptr);
    other.setToolTip(QStringLiteral("Anderes"));
    // Here the shortcuts come from `action` while the tool tip of `other` changes. Without a limit
    // both are listed.
    addShortcutsToToolTip(&other, &action);
    EXPECT_EQ(QStringLiteral("Anderes [Ctrl+C; Ctrl+Ins]"), other.toolTip());
    // The same hint on any text.
    QString hint = QStringLiteral("Fenster");
    appendShortcutHint(hint, {}, QStringLiteral("mehr"));
    EXPECT_EQ(QStringLiteral("Fenster"), hint); // no shortcuts: unchanged
    // The hint is appended to the string in place.
    appendShortcutHint(hint, { QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_M) });
    EXPECT_EQ(QStringLiteral("Fenster [Ctrl+Shift+M]"), hint);
    hint = QStringLiteral("Fenster");
    appendShortcutHint(hint, { QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F3) }, QStringLiteral("Klick"));
    EXPECT_EQ(QStringLiteral("Fenster [F2; F3; Klick]"), hint);

    QSignalSpy triggered(&action, &QAction::triggered);
    action.setEnabled(false);
    triggerIfEnabled(&action);
    action.setEnabled(true);
    action.setVisible(false);
    triggerIfEnabled(&action);
    action.setVisible(true);
    triggerIfEnabled(&action);
    // Of the three calls only the last one triggers: the first finds the action disabled and the
    // second finds it hidden.
    EXPECT_EQ(1, triggered.count());

    // A modifier alone gives its bare name, without the plus sign that would join it to a key.
    EXPECT_EQ(QStringLiteral("Ctrl"), keySequenceText(Qt::ControlModifier));
    EXPECT_EQ(QStringLiteral("Shift"), keySequenceText(Qt::ShiftModifier));
    EXPECT_EQ(QStringLiteral(""), keySequenceText(Qt::NoModifier));
}

TEST(GuiToolsTest, ToolBarWidgetsAreHiddenThroughTheirAction)
{
    QToolBar bar;
    auto* combo = new QComboBox;
    // The tool bar wraps the widget in an action and takes its visibility from there, so hiding
    // the widget directly would not last.
    QAction* carrier = bar.addWidget(combo);
    bar.show();
    setToolBarWidgetVisible(combo, false);
    EXPECT_FALSE(carrier->isVisible());
    setToolBarWidgetVisible(combo, true);
    EXPECT_TRUE(carrier->isVisible());

    QWidget plain;
    // This widget sits in no tool bar and has no such action, so its own visibility is changed.
    setToolBarWidgetVisible(&plain, true);
    EXPECT_TRUE(plain.isVisible());
}

// ---------------------------------------------------------------------------
// Widgets, combo boxes and lists

TEST(GuiToolsTest, ComboBoxData)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("a"), QStringLiteral("Alpha"));
    combo.addItem(QStringLiteral("b"), QStringLiteral("beta"));
    addComboSeparator(&combo);
    combo.addItem(QStringLiteral("c"), 3);
    // The separator is an item too: a is at row 0, b at 1, the separator at 2 and c at 3.
    EXPECT_EQ(4, combo.count());
    ASSERT_TRUE(comboItem(&combo, 3));
    EXPECT_EQ(QStringLiteral("c"), comboItem(&combo, 3)->text());

    selectComboData(&combo, QStringLiteral("beta"));
    EXPECT_EQ(1, combo.currentIndex());
    selectComboData(&combo, QStringLiteral("alpha")); // case-sensitive: missing
    // A value that is not found leaves the selection as it was.
    EXPECT_EQ(1, combo.currentIndex());
    EXPECT_EQ(QVariant(QStringLiteral("beta")), getComboData(&combo));

    // The signal is overloaded, so the int version has to be picked explicitly.
    QSignalSpy changed(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    // The argument is the item's data, not its row; for c both happen to be 3.
    selectComboDataSilent(&combo, 3);
    EXPECT_EQ(3, combo.currentIndex());
    EXPECT_EQ(0, changed.count());
    // Silence is limited to the call itself, and later changes are signalled again.
    EXPECT_FALSE(combo.signalsBlocked());
    // With true as the last argument, a missing value clears the selection instead of keeping it.
    selectComboData(&combo, QStringLiteral("nichts"), true);
    EXPECT_EQ(-1, combo.currentIndex());
    // Nothing is selected now, so the default passed by the caller comes back.
    EXPECT_EQ(QVariant(7), getComboData(&combo, 7));
}

TEST(GuiToolsTest, CheckedSilentCanUncheckARadioButton)
{
    // The shared parent puts both buttons into one auto-exclusive group.
    QWidget box;
    auto* a = new QRadioButton(&box);
    auto* b = new QRadioButton(&box);
    a->setChecked(true);
    QSignalSpy toggled(a, &QRadioButton::toggled);
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so a plain
    // setChecked(false) would have no effect.
    setCheckedSilent(a, false);
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(b->isChecked());
    // The group behaviour must be back in force afterwards, or the buttons could later be checked
    // side by side.
    EXPECT_TRUE(a->autoExclusive());
    EXPECT_EQ(0, toggled.count());
    setCheckedSilent(b, true);
    EXPECT_TRUE(b->isChecked());
}

TEST(GuiToolsTest, SelectedItemsInRowOrder)
{
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.addItems({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    // Selected in the order 3, 1, so that a list in order of selection would differ from the
    // expected 1, 3.
    list.item(3)->setSelected(true);
    list.item(1)->setSelected(true);
    const QList<QListWidgetItem*> items = selectedItems(&list);
    ASSERT_EQ(2, items.size());
    EXPECT_EQ(list.item(1), items[0]);
    EXPECT_EQ(list.item(3), items[1]);
}

TEST(GuiToolsTest, StylePropertiesRepolish)
{
    QWidget parent;
    parent.setStyleSheet(QStringLiteral("QLabel[activeArea=\"true\"] { color: #ff0000; }"));
    auto* label = new QLabel(QStringLiteral("x"), &parent);
    parent.show();
    // Applies the style sheet now, so the check below sees the label after the rule was tried and
    // did not match.
    label->ensurePolished();
    EXPECT_NE(QColor(255, 0, 0), label->palette().color(QPalette::WindowText));
    // Changing a property alone does not make Qt evaluate the selectors again; the helper has to
    // repolish the label for the red to appear.
    setStyleProperty(label, "activeArea", true);
    EXPECT_EQ(QColor(255, 0, 0), label->palette().color(QPalette::WindowText));

    QWidget w;
    setBackgroundStyle(&w, QColor(1, 2, 3, 4));
    // The alpha value is written first: 4, 1, 2, 3 gives #04010203.
    EXPECT_EQ(QStringLiteral("background: #04010203;"), w.styleSheet());
    setColorStyle(&w, QColor(255, 0, 0));
    // The new style replaces the whole style sheet, so the background set before is gone.
    EXPECT_EQ(QStringLiteral("color: #ffff0000;"), w.styleSheet());
}

TEST(GuiToolsTest, ContextHelpButtonFollowsWhatsThisTexts)
{
    QWidget window;
    // The widget is a grandchild of the window, so looking at direct children would not find its
    // text.
    auto* inner = new QWidget(new QWidget(&window));
    setContextHelpButton(&window);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowContextHelpButtonHint);
    inner->setWhatsThis(QStringLiteral("Hilfe"));
    setContextHelpButton(&window);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowContextHelpButtonHint);
    // Removes the button even though a help text still exists.
    removeContextHelpButton(&window);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST(GuiToolsTest, GeometryHelpers)
{
    EXPECT_EQ(QRect(2, 4, 6, 8), scaleRect(QRect(1, 2, 3, 4), 2.0));
    // The edges are scaled and rounded, not the size. The far edge 1 + 3 = 4 becomes 2.4 and then
    // 2, so the width is 2 - 1 = 1, whereas 3 * 0.6 = 1.8 would have rounded to 2.
    EXPECT_EQ(QRect(1, 1, 1, 1), scaleRect(QRect(1, 1, 3, 3), 0.6)); // edges 0.6..2.4 -> 1..2

    QWidget w;
    const QRect area = w.screen()->availableGeometry();
    EXPECT_EQ(QPoint(area.left(), area.top()), clampToScreen(QPoint(-500, -500), QSize(100, 50), &w));
    // QRect::right() is left + width - 1, hence the + 1 to reach the true edge before the size is
    // subtracted. The rectangle then just touches the corner.
    EXPECT_EQ(QPoint(area.right() + 1 - 100, area.bottom() + 1 - 50),
              clampToScreen(QPoint(100000, 100000), QSize(100, 50), &w));
    EXPECT_EQ(QPoint(area.left() + 10, area.top() + 20), clampToScreen(area.topLeft() + QPoint(10, 20), QSize(10, 10), &w));

    QPixmap pixmap(64, 32);
    pixmap.fill(Qt::red);
    const QIcon icon(pixmap);
    // The icon is shrunk to fit with its proportions kept, 64x32 to 32x16, but it is not enlarged
    // when there is more room.
    EXPECT_EQ(QSize(32, 16), iconFitSize(icon, QSize(32, 32)));
    EXPECT_EQ(QSize(64, 32), iconFitSize(icon, QSize(100, 100)));

    QAbstractScrollArea scroll;
    // The position counts from the start of the range, not from zero: -50 + 70 = 20 across, and 0
    // + 30 = 30 down.
    scroll.horizontalScrollBar()->setRange(-50, 500);
    scroll.verticalScrollBar()->setRange(0, 500);
    setScrollPos(&scroll, QPoint(70, 30));
    EXPECT_EQ(20, scroll.horizontalScrollBar()->value());
    EXPECT_EQ(30, scroll.verticalScrollBar()->value());
}
