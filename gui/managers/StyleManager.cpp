/*
 * Sets up the application-wide look in the constructor and keeps the style sheet editable at run
 * time. A sheet travels from the resource file or the edit dialog through applyStyleSheet(), which
 * stores the raw text, expands it with preprocess() and the table from macros(), and hands the
 * result to the application. Custom colours are loaded at the end of construction and written back
 * when the App object signals that settings are to be saved.
 */
#include "managers/StyleManager.h"

#include "app/App.h"
#include "document/VoiceColorPalette.h"
#include "dialogs/EditStyleDlg.h"
#include "managers/IconManager.h"
#include "managers/OndStyle.h"
#include "tools/GuiTools.h"
#include "utility/MouseWheelEater.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QScriptEngine>
#include <QSettings>
#include <QStyleHints>
#include <QWidgetAction>

#include <cmath>

namespace {
const QString kStyleSettingsGroup = QStringLiteral("gui/styleManager/colors");

QString styleColorName(const QColor& color)
{
    return color.isValid() ? color.name(QColor::HexArgb) : QString();
}

QString styleSizeText(const QSize& size)
{
    return QStringLiteral("%1px %2px").arg(size.width()).arg(size.height());
}
} // namespace

static void initStyleResources()
{
    Q_INIT_RESOURCE(guiStyle);
}

StyleManager::StyleManager(QPointer<StyleManager>* owner, IconManager* iconManager)
    : m_iconManager(iconManager)
{
    if (owner)
        *owner = this;
    initStyleResources();
    createActions();
    if (App* app = App::instance())
        connect(app, &App::si_writeSettings, this, &StyleManager::writeSettings);

    // Must precede applyStyleSheet(), because macros() takes the font sizes from
    // QApplication::font().
    fixQtBug22572();

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(QStringLiteral("#9fd2c0")));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(QStringLiteral("#d8d8d8")));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    QApplication::setPalette(palette);

    QGuiApplication::styleHints()->setShowShortcutsInContextMenus(true);

    qApp->installEventFilter(new VezEdaviv::MouseWheelEater(this));

    QApplication::setStyle(new OndStyle(iconManager));

    applyStyleSheet(shippedStyleSheet());

    initStandardColors();
    loadCustomColors();
}

StyleManager::~StyleManager()
{
    // The dialog is created without a parent, so it has to be deleted here; null is fine when it
    // was never opened.
    delete m_editDlg;
}

QString StyleManager::shippedStyleSheet()
{
    // Static and callable without a StyleManager, so it registers the resource itself instead of
    // relying on the constructor.
    initStyleResources();
    QFile file(QStringLiteral(":/gui/managers/styleManager/style.css"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void StyleManager::createActions()
{
    auto* act = new QAction(tr("StyleSheet bearbeiten..."), this);
    act->setShortcut(QKeySequence(tr("Ctrl+Alt+Shift+Y"), QKeySequence::PortableText));
    addShortcutsToToolTip(act);
    connect(act, &QAction::triggered, this, &StyleManager::on_editStyle);
    m_actions = {act};
}

void StyleManager::fixQtBug22572()
{
    // The system's general font serves as the message font here.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Takes over only family and point size, so weight, slant and other attributes of the system
    // font are dropped. A font specified in pixels reports a point size of -1, and then the
    // default size stays.
    QFont appFont;
    appFont.setFamily(font.family());
    if (font.pointSizeF() > 0)
        appFont.setPointSizeF(font.pointSizeF());
    QApplication::setFont(appFont);
}

void StyleManager::writeSettings()
{
    saveCustomColors();
}

void StyleManager::closeEditDialog()
{
    if (m_editDlg)
        m_editDlg->close();
}

void StyleManager::on_editStyle()
{
    if (m_editDlg) {
        const QRect geometry = m_editDlg->geometry();
        m_editDlg->show();
        if (!geometry.isEmpty())
            m_editDlg->setGeometry(geometry);
        m_editDlg->activateWindow();
        return;
    }
    m_editDlg = new EditStyleDlg;
    // Page 0 holds the editable source, page 1 the expanded sheet as the application received it.
    m_editDlg->setText(0, m_styleSource);
    m_editDlg->setText(1, qApp->styleSheet());
    connect(m_editDlg, &EditStyleDlg::si_apply, this, &StyleManager::on_editDlgApply);
    m_editDlg->show();
    m_editDlg->activateWindow();
}

void StyleManager::on_editDlgApply()
{
    if (!m_editDlg)
        return;
    applyStyleSheet(m_editDlg->text(0));
    m_editDlg->setText(1, qApp->styleSheet());
}

QMap<QString, QString> StyleManager::macros(const IconManager* iconManager)
{
    QMap<QString, QString> m;
    // Writes each colour as #aarrggbb, so a six-digit value gains full opacity: #004d33 becomes
    // #ff004d33.
    const auto colour = [&m](const char* name, const char* value) {
        m.insert(QLatin1String(name), QColor(QLatin1String(value)).name(QColor::HexArgb));
    };
    colour("COL_PRG", "#004d33");
    colour("COL_PRG_TR1", "#80004d33");
    colour("COL_PRG_TR2", "#c8004d33");
    colour("COL_PRG_L1", "#008757");
    colour("COL_PRG_L2", "#00ad6d");
    colour("COL_PRG_L3", "#9fd2c0");
    colour("COL_PRG_L4", "#baded2");
    colour("COL_PRG_L5", "#d5ebe4");
    colour("COL_PRG_D1", "#002616");
    colour("COL_PRG_L5_TR", "#c0d5ebe4");
    colour("COL_GRAY0", "#666666");
    colour("COL_GRAY1", "#909090");
    colour("COL_GRAY2", "#a8a8a8");
    colour("COL_GRAY3", "#c0c0c0");
    colour("COL_GRAY4", "#d8d8d8");
    colour("COL_GRAY5", "#e8e8e8");
    colour("COL_GRAY6", "#eaeaea");
    colour("COL_GRAY7", "#f7f7f7");
    colour("COL_GRAY3_TR", "#80c0c0c0");
    colour("COL_WHITE_TR1", "#64ffffff");
    colour("COL_WHITE_TR2", "#e0ffffff");
    colour("COL_BLACK_TR1", "#30000000");
    colour("COL_BLACK_TR2", "#40000000");
    colour("COL_BLACK", "#222524");
    colour("COL_UNDERZOOM_BACKR", "#f7f7f7");
    colour("COL_UNDERZOOM_BORDER", "#666666");
    colour("COL_HOVER", "#20000000");
    colour("COL_SELECTION", "#f0ffc600");
    colour("COL_HELP_FIEDLS", "#eff7ff");
    colour("COL_WARNING_BACKGR", "#fffa66");
    colour("COL_WARNING_BACKGR_D", "#d8d256");
    colour("COL_WARNING_TEXT", "#eb4655");

    QSize normal(16, 16), toolBar(20, 20), largeToolBar(24, 24), large(32, 32);
    if (iconManager) {
        normal = iconManager->normalIconSize();
        toolBar = iconManager->toolBarIconSize();
        largeToolBar = iconManager->largeToolBarIconSize();
        large = iconManager->largeIconSize();
    }
    m.insert(QStringLiteral("NORMAL_ICON_SIZE"), styleSizeText(normal));
    m.insert(QStringLiteral("TOOLBAR_ICON_SIZE"), styleSizeText(toolBar));
    m.insert(QStringLiteral("LARGE_TOOLBAR_ICON_SIZE"), styleSizeText(largeToolBar));
    m.insert(QStringLiteral("LARGE_ICON_SIZE"), styleSizeText(large));
    m.insert(QStringLiteral("SCF"), QString::number(normal.width() / 16.0, 'f', 3));
    const QFont font = QApplication::font();
    m.insert(QStringLiteral("DEF_FONT_PT_SIZE"), QString::number(font.pointSizeF(), 'f', 3));
    m.insert(QStringLiteral("DEF_FONT_PX_SIZE"), QString::number(QFontMetricsF(font).height(), 'f', 3));
    m.insert(QStringLiteral("DPR"), QString::number(qRound(qApp->devicePixelRatio())));
    m.insert(QStringLiteral("IS_WIN"), QStringLiteral("false"));
    m.insert(QStringLiteral("IS_MAC"), QStringLiteral("false"));
    m.insert(QStringLiteral("IS_VARIANT_FULL"), QStringLiteral("true"));
    m.insert(QStringLiteral("IS_VARIANT_LIGHT"), QStringLiteral("false"));
    return m;
}

// Counts nesting from depth 1, as the opening bracket lies before startPos. For "EVAL(2*(3+4))"
// and startPos 5 the bracket at 7 raises the depth to 2, the one at 11 lowers it to 1 and 12 is
// returned. Brackets inside quoted text count too.
int StyleManager::findClosingBracket(const QString& s, int startPos)
{
    int depth = 1;
    for (int i = qMax(0, startPos); i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')')) {
            if (depth == 1)
                return i;
            --depth;
        }
    }
    return -1;
}

namespace {
// Replaces every name( ... ) construct of the line by its evaluated value.
void styleReplaceCalls(QString& line, const QString& name, bool integer, QScriptEngine& engine)
{
    // Searches from the start again after each replacement, until no call is left or a bracket
    // stays unclosed; the rest of the line is then kept as text. The name includes its opening
    // bracket, so the argument begins right behind it.
    for (;;) {
        const int start = line.indexOf(name);
        if (start < 0)
            return;
        const int open = start + name.size();
        const int close = StyleManager::findClosingBracket(line, open);
        if (close < 0)
            return;
        const QScriptValue value = engine.evaluate(line.mid(open, close - open));
        // INT rounds instead of cutting off: INT(7/2) gives 4, as qRound(3.5) is 4.
        const QString replacement = integer ? QString::number(qRound(value.toNumber())) : value.toString();
        line.replace(start, close + 1 - start, replacement);
    }
}
} // namespace

QString StyleManager::preprocess(const QString& source, const QMap<QString, QString>& macros)
{
    QString text = source;
    int longest = 0;
    for (auto it = macros.constBegin(); it != macros.constEnd(); ++it)
        longest = qMax(longest, it.key().size());
    // Longer names go first, since shorter ones can be their prefixes. Replacing COL_PRG before
    // COL_PRG_L5 would leave #ff004d33_L5 behind. IF lines are covered as well, so the condition
    // of IF(IS_WIN) reaches the script engine as false.
    for (int len = longest; len >= 1; --len) {
        for (auto it = macros.constBegin(); it != macros.constEnd(); ++it) {
            if (it.key().size() == len)
                text.replace(it.key(), it.value(), Qt::CaseSensitive);
        }
    }

    QScriptEngine engine;
    // One entry per open IF block, true while its lines are to be kept. The first entry stands for
    // the text outside any block and is never removed.
    QVector<bool> stack{true};
    QString result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        const QString t = line.trimmed();
        // Apart from blanks the directive must begin its line, and whatever follows the closing
        // bracket is dropped. Without a closing bracket the line is treated as ordinary text.
        if (t.startsWith(QLatin1String("IF("))) {
            const int close = findClosingBracket(t, 3);
            if (close >= 0) {
                const bool cond = engine.evaluate(t.mid(3, close - 3)).toBool();
                // Combined with the enclosing state, so an IF(true) inside an IF(false) stays
                // suppressed. It is pushed even then, so that each ENDIF removes its own block.
                stack.append(stack.last() && cond);
                continue;
            }
        } else if (t.startsWith(QLatin1String("ENDIF")) && stack.size() > 1) {
            stack.removeLast();
            continue;
        }
        if (!stack.last())
            continue;
        // EVAL runs first, so INT may enclose it: INT(EVAL(3*7)/2) becomes INT(21/2) and then 11.
        styleReplaceCalls(line, QStringLiteral("EVAL("), false, engine);
        styleReplaceCalls(line, QStringLiteral("INT("), true, engine);
        result += line;
        result += QLatin1Char('\n');
    }
    return result;
}

void StyleManager::applyStyleSheet(QString sStyle0)
{
    // Kept unexpanded for the edit dialog; the macro table is rebuilt on each call and so follows
    // the current font and sizes.
    m_styleSource = sStyle0;
    qApp->setStyleSheet(preprocess(sStyle0, macros(m_iconManager)));
}

const QVector<QColor>& StyleManager::standardColors()
{
    return voiceColorPalette();
}

QColor StyleManager::standardColor(int index)
{
    return standardColors().value(index);
}

void StyleManager::initStandardColors()
{
    const QVector<QColor>& colours = standardColors();
    const int count = colours.size();
    // Rounds up to a multiple of 6: 14 colours give n = 18, so entries 14 to 17 are filled with
    // white below.
    const int n = 6 * static_cast<int>(std::ceil(count / 6.0));
    // Moves the dialog's own colours up by n. Running downwards reads every source before it is
    // overwritten: with n = 18, 47 takes 29 and 19 takes 1. Entry n gets a fixed red in place of
    // entry 0, and the last n colours fall out of the 48. A second run would shift the shifted set
    // again.
    for (int i = 47; i >= n; --i) {
        const QColor c = i == n ? QColor(QStringLiteral("#c00000")) : QColorDialog::standardColor(i - n);
        QColorDialog::setStandardColor(i, c);
    }
    for (int i = 0; i < n; ++i)
        QColorDialog::setStandardColor(i, i < count ? colours.at(i) : QColor(Qt::white));
}

void StyleManager::loadCustomColors()
{
    QSettings settings;
    settings.beginGroup(kStyleSettingsGroup);
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const QVariant value = settings.value(QStringLiteral("customColor%1").arg(i));
        QColor colour(Qt::white);
        if (value.type() == QVariant::String) {
            const QColor read(value.toString());
            colour = read.isValid() ? read : QColor(Qt::white);
        }
        QColorDialog::setCustomColor(i, colour);
    }
}

void StyleManager::saveCustomColors()
{
    QSettings settings;
    settings.beginGroup(kStyleSettingsGroup);
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        settings.setValue(QStringLiteral("customColor%1").arg(i), styleColorName(QColorDialog::customColor(i)));
}

QWidgetAction* StyleManager::createTitleAction(const QString& text, QObject* parent)
{
    auto* action = new QWidgetAction(parent);
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(75);
    label->setFont(font);
    const int margin = qRound(0.8 * QFontMetrics(label->font()).height());
    label->setContentsMargins(margin, margin, margin, margin);
    // Passes ownership of the label to the action.
    action->setDefaultWidget(label);
    return action;
}

void StyleManager::fitButtonToText(QAbstractButton* button)
{
    if (!button)
        return;
    // A one-time measurement: set font and text before the call, and repeat it when either
    // changes.
    button->setMaximumWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 20);
}
