/*
 * Checks how icon sizes, the application style sheet and the widget style fit together.
 * IconManager supplies sizes and images, StyleManager turns a macro-laden sheet into plain QSS and
 * applies it, and OndStyle answers Qt's metric, hint and icon queries with the IconManager's help.
 * The tests create the IconManager first and hand its address to the others, so it is also
 * destroyed last. Some effects reach beyond a test's own objects: the settings, QColorDialog's
 * colours and the application's style sheet belong to the whole process.
 */
#include "managers/IconManager.h"
#include "managers/OndStyle.h"
#include "dialogs/EditStyleDlg.h"
#include "managers/StyleManager.h"
#include "tools/IncludeIcons.h"

#include "../shell/GuiTestKit.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QTest>
#include <QSettings>

#include <gtest/gtest.h>

TEST(IconManager, SnapsIconSizesToTheDrawnSizes)
{
    struct Case {
        double ratio;
        int pixels;
        int snapped;
    };
    // A size between two drawn ones goes to the nearer, and 18, midway between 16 and 20, goes
    // down. The result is in logical pixels but is matched in device pixels: 20 at ratio 1.5 is 30
    // on the device, the nearest drawn size is 32, and 32 / 1.5 = 21.3 gives 21.
    const Case cases[] = {
        {1.0, 16, 16}, {1.0, 20, 20}, {1.0, 24, 24}, {1.0, 32, 32}, {1.0, 18, 16}, {1.0, 19, 20},
        {1.0, 23, 24}, {1.0, 29, 32}, {1.0, 48, 48}, {1.5, 16, 16}, {1.5, 20, 21}, {2.0, 16, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IconManager::snapIconSize(c.pixels, c.ratio), c.snapped) << c.ratio << " " << c.pixels;

    IconManager manager;
    EXPECT_EQ(manager.normalIconSize(), QSize(16, 16));
    EXPECT_EQ(manager.toolBarIconSize(), QSize(20, 20));
    EXPECT_EQ(manager.largeToolBarIconSize(), QSize(24, 24));
    EXPECT_EQ(manager.largeIconSize(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(manager.iconScale(), 1.0);
    EXPECT_EQ(manager.pixelMetricSize(QStyle::PM_ToolBarIconSize), 20);
    EXPECT_EQ(manager.pixelMetricSize(QStyle::PM_TabBarIconSize), 16);
    EXPECT_EQ(manager.pixelMetricSize(QStyle::PM_LargeIconSize), 32);
    // A metric that is no icon size yields -1, a sign for the caller to look elsewhere.
    EXPECT_EQ(manager.pixelMetricSize(QStyle::PM_ScrollBarExtent), -1);
}

TEST(IconManager, IncludeIconsComeFromTheManagerWhileItExists)
{
    // Without the manager the shared PNG is read.
    const QIcon before = loadIncludeIcon(QStringLiteral("musicAlterFlat"));
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(before.availableSizes().value(0), QSize(16, 16));
    {
        // The inner block limits the manager's lifetime, so the checks after it prove that loading
        // falls back to the PNG once the manager is gone.
        IconManager manager;
        const QIcon during = loadIncludeIcon(QStringLiteral("musicAlterFlat"));
        ASSERT_FALSE(during.isNull());
        // The SVG scales: it renders at any size asked for.
        EXPECT_EQ(during.pixmap(QSize(40, 40)).size(), QSize(40, 40));
        EXPECT_TRUE(manager.icon(QStringLiteral("keinSolchesIcon")).isNull());
        EXPECT_TRUE(manager.cursorToneTracking(false).pixmap().isNull() == false);
        EXPECT_FALSE(manager.programIcon().isNull());
        EXPECT_FALSE(manager.octaveIcon(-3).isNull());
        EXPECT_FALSE(manager.cursorHarmonyTracking(true).pixmap().isNull());
    }
    EXPECT_FALSE(loadIncludeIcon(QStringLiteral("musicAlterFlat")).isNull());
    EXPECT_TRUE(loadIncludeIcon(QStringLiteral("keinSolchesIcon")).isNull());
}

// Each row is run with the same macro table, built without a manager; icon sizes are then 24 and
// 20, and SCF counts as 1. The result ends with a line break even if the source does not.
TEST(StyleManager, PreprocessorReplacesMacrosAndEvaluatesBlocks)
{
    const QMap<QString, QString> macros = StyleManager::macros(nullptr);
    struct Case {
        const char* source;
        const char* result;
    };
    // Size macros expand to two lengths. Blocks nest, so the inner ENDIF in the IF(false) row does
    // not end the outer block and only "w" survives. INT rounds halves upwards: 2.5 becomes 3 and
    // -2.5 becomes -2. Malformed input, such as a surplus ENDIF or a missing bracket, stays in the
    // text unchanged.
    const Case cases[] = {
        // the longer name first: no prefix replaced inside it
        {"a: COL_BLACK_TR1; b: COL_BLACK;", "a: #30000000; b: #ff222524;\n"},
        {"c: COL_PRG_L5_TR COL_PRG_L5", "c: #c0d5ebe4 #ffd5ebe4\n"},
        {"s: LARGE_TOOLBAR_ICON_SIZE TOOLBAR_ICON_SIZE", "s: 24px 24px 20px 20px\n"},
        {"IF(false)\nx\nIF(true)\ny\nENDIF\nz\nENDIF\nw", "w\n"},
        {"IF(true)\nx\nENDIF\nENDIF", "x\nENDIF\n"},
        {"IF(true\nx", "IF(true\nx\n"},
        {"IF(IS_MAC)\nmac\nENDIF\nIF(IS_VARIANT_FULL)\nfull\nENDIF", "full\n"},
        {"n: INT(2.5) INT(-2.5)", "n: 3 -2\n"},
        {"e: EVAL(1.25*9)", "e: 11.25\n"},
        {"e: EVAL((1+2)*3)px", "e: 9px\n"},
        {"e: INT(SCF*4)px", "e: 4px\n"},
        {"open: EVAL(1+2", "open: EVAL(1+2\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleManager::preprocess(QString::fromUtf8(c.source), macros), QString::fromUtf8(c.result))
            << c.source;
    // The search starts behind the opening bracket at index 0. The pair at 2 and 4 is skipped as
    // nested, so the match is at 6. Without a match the result is -1.
    EXPECT_EQ(StyleManager::findClosingBracket(QStringLiteral("(a(b)c)d"), 1), 6);
    EXPECT_EQ(StyleManager::findClosingBracket(QStringLiteral("(a(b"), 1), -1);
}

TEST(StyleManager, ShippedSheetHasNoMacrosLeftAndCarriesTheRules)
{
    const QString sheet = StyleManager::preprocess(StyleManager::shippedStyleSheet(), StyleManager::macros(nullptr));
    ASSERT_FALSE(sheet.isEmpty());
    // A name missing from the macro table would stay in the sheet as plain text, and these
    // fragments catch it.
    for (const char* leftover : {"COL_", "EVAL(", "INT(", "IF(", "ENDIF", "ICON_SIZE", "DEF_FONT"})
        EXPECT_FALSE(sheet.contains(QLatin1String(leftover))) << leftover;
    // Plain text searches: they show that the rules survive the preprocessing, not that Qt applies
    // them.
    for (const char* rule : {"VezEdaviv--Switch", "qproperty-checkbox: false", "qproperty-knobBrush: white",
                             "mainButton", "highlighted", "ScrollZoomWidget", "VezEdaviv--VolumeSlider",
                             "VezEdaviv--widgetClefEdit QGroupBox", "StartSideBar", "BannerWidget"})
        EXPECT_TRUE(sheet.contains(QLatin1String(rule))) << rule;
}

TEST(StyleManager, CustomColoursAndStandardColours)
{
    // Stored colours must be in place before the StyleManager is created, since its construction
    // is what hands them to QColorDialog.
    guitest::clearGuiSettings();
    QSettings settings;
    // 42 names no colour, so this entry has to end up as white instead of an invalid colour.
    settings.setValue(QStringLiteral("gui/styleManager/colors/customColor0"), 42);
    settings.setValue(QStringLiteral("gui/styleManager/colors/customColor1"), QStringLiteral("#ff123456"));
    IconManager icons;
    StyleManager style(nullptr, &icons);
    EXPECT_EQ(QColorDialog::customColor(0), QColor(Qt::white));
    // The stored form has eight digits with alpha first; ff is opaque and therefore equals the
    // six-digit #123456.
    EXPECT_EQ(QColorDialog::customColor(1), QColor(QStringLiteral("#123456")));
    EXPECT_EQ(QColorDialog::standardColor(0), QColor(QStringLiteral("#ff0000")));
    EXPECT_EQ(QColorDialog::standardColor(13), QColor(QStringLiteral("#ff00ff")));
    EXPECT_EQ(QColorDialog::standardColor(14), QColor(Qt::white));
    EXPECT_EQ(QColorDialog::standardColor(18), QColor(QStringLiteral("#c00000")));
    EXPECT_EQ(StyleManager::standardColor(3), QColor(QStringLiteral("#0070c0")));

    QColorDialog::setCustomColor(2, QColor(QStringLiteral("#ff102030")));
    style.metaObject()->invokeMethod(&style, "writeSettings");
    // Written back with its alpha digits, in the same form that is read at the start.
    EXPECT_EQ(settings.value(QStringLiteral("gui/styleManager/colors/customColor2")).toString(),
              QStringLiteral("#ff102030"));
    // Settings persist between tests, so the group is removed for those that follow.
    settings.remove(QStringLiteral("gui/styleManager"));
}

// The editor has two texts: index 0 is the source with macros, index 1 the sheet produced from it.
// Applying preprocesses the first, sets the result on the application and shows it in the second.
TEST(StyleManager, EditorAppliesItsSourceAndKeepsItsTextWhenOpenedAgain)
{
    IconManager icons;
    StyleManager style(nullptr, &icons);
    QAction* action = style.action(0);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Y")));
    action->trigger();
    EditStyleDlg* dlg = nullptr;
    // trigger() returns while the dialog is open and hands out no pointer, so the visible editor
    // is looked up among the top-level windows.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<EditStyleDlg*>(top); candidate && candidate->isVisible())
            dlg = candidate;
    }
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->text(0), style.styleSource());
    EXPECT_EQ(dlg->text(1), qApp->styleSheet());

    dlg->setText(0, QStringLiteral("QLabel#probe { color: COL_PRG; }\nIF(false)\nweg\nENDIF"));
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("buApply")), Qt::LeftButton);
    // The macro has become a colour and the IF(false) block is gone, so the source really went
    // through the preprocessor.
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel#probe { color: #ff004d33; }\n"));
    EXPECT_EQ(dlg->text(1), qApp->styleSheet());

    // Closing only hides the dialog. The same object is shown again afterwards, which is why the
    // pointer stays usable and the edited text is kept.
    style.closeEditDialog();
    EXPECT_FALSE(dlg->isVisible());
    action->trigger();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->text(0).startsWith(QStringLiteral("QLabel#probe")));
    style.closeEditDialog();
}

TEST(OndStyle, IconSizesHintsAndFadedDisabledIcons)
{
    IconManager icons;
    OndStyle style(&icons);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ToolBarIconSize), 20);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SmallIconSize), 16);
    // Metrics unknown to the IconManager must come from the base style; its -1 must not reach the
    // widgets.
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent), QProxyStyle().pixelMetric(QStyle::PM_ScrollBarExtent));
    // The timeout is in milliseconds, so a submenu practically never closes just because the
    // pointer strays from it.
    EXPECT_EQ(style.styleHint(QStyle::SH_Menu_SubMenuSloppyCloseTimeout), 100000);

    QPixmap source(4, 4);
    source.fill(QColor(0, 0, 0, 255));
    const QImage faded = style.generatedIconPixmap(QIcon::Disabled, source, nullptr).toImage();
    EXPECT_EQ(faded.size(), QSize(4, 4));
    // 0.3 * 255 = 76.5, and the tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(qAlpha(faded.pixel(1, 1)), 77, 2); // 0.3 of opaque
    const QImage normal = style.generatedIconPixmap(QIcon::Normal, source, nullptr).toImage();
    EXPECT_EQ(qAlpha(normal.pixel(1, 1)), 255);
}

// The help buttons of the dialogs show the program's lifebuoy: a white ring
// with red bands at the top, the bottom and the sides around a clear hole,
// so that at 16 pixels it reads as a ring, not as a red cross.
TEST(OndStyle, HelpButtonsShowTheLifebuoy)
{
    IconManager icons;
    OndStyle style(&icons);
    const QImage image = style.standardIcon(QStyle::SP_DialogHelpButton)
                             .pixmap(16, 16)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    // The fixed coordinates below are valid only for an image of exactly this size.
    ASSERT_EQ(image.size(), QSize(16, 16));
    // The limits are loose enough for smoothed edges, yet a half-transparent pixel counts neither
    // as red nor as white.
    const auto isRed = [&image](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qAlpha(p) > 200 && qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90;
    };
    const auto isWhite = [&image](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
    };
    // The bands on the ring at the top, right, bottom and left.
    for (const QPoint& p : {QPoint(7, 2), QPoint(8, 2), QPoint(13, 7), QPoint(13, 8), QPoint(7, 13), QPoint(2, 8)})
        EXPECT_TRUE(isRed(p.x(), p.y())) << p.x() << "," << p.y();
    // White between them, on the diagonals where a cross would be red.
    for (const QPoint& p : {QPoint(11, 4), QPoint(4, 4), QPoint(11, 11), QPoint(4, 11)})
        EXPECT_TRUE(isWhite(p.x(), p.y())) << p.x() << "," << p.y();
    // The hole and the corners show the ground.
    for (const QPoint& p : {QPoint(8, 8), QPoint(7, 7), QPoint(0, 0), QPoint(15, 15)})
        EXPECT_LT(qAlpha(image.pixel(p)), 40) << p.x() << "," << p.y();
}
