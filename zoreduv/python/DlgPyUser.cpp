/*
 * Builds a dialog from a script's nested dictionaries and, at OK, writes the entered values back
 * into them. The constructor measures the font, then layoutElement walks the tree, places widgets
 * at fixed positions and returns sizes from which boxes and the dialog take their own. Widgets are
 * registered under integer keys stored in their elements, and CheckControls walks the tree again
 * to find them by these keys. The last label and the current radio group carry over between
 * elements, so the order of the walk matters. An optional time limit rejects the dialog unless
 * user input stops it first.
 */
#include "python/DlgPyUser.h"

#include "api/ZoreduvImpl.h"
#include "base/PyDict.h"
#include "base/ZoreduvWidgetTools.h"
#include "python/DlgPyHelp.h"
#include "python/ZoreduvPyModule.h"
#include "python/ZoreduvScriptInfo.h"
#include "view/ZoreduvView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include <cstdlib>

namespace {

// These two values stand for a limit the script did not give. CheckControls tests the range only
// when both limits differ from them, so an edit with just "min" or just "max" is not checked.
const int dlgNoMin = -2147483647;
const int dlgNoMax = 2147483647;

// Shown texts come in through fromScriptText; edit values go back through toScriptText in
// CheckControls.
QString dlgTextItem(PyObject* dict, const char* key)
{
    return fromScriptText(pyDictGetString(dict, key).c_str());
}

// The item under key when it is a list, else null.
PyObject* dlgListItem(RororizideraInterface* py, PyObject* dict, const char* key)
{
    PyObject* item = py->pyDictGetItemString(dict, key);
    return item && py->pyListCheck(item) ? item : nullptr;
}

// An edit's text counts as a number when every character is a digit or a sign.
bool dlgIsIntegerText(const QString& text)
{
    // An empty text passes this loop too. The caller's atoi then reads it as 0, so a range of 1 to
    // 10 rejects it while 0 to 10 accepts it.
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return false;
    }
    return true;
}

// The translation context is named here explicitly because these messages are looked up under
// "Zoreduv_misc", not under the class context that tr() would use.
QString dlgMiscText(const char* text)
{
    return QCoreApplication::translate("Zoreduv_misc", text);
}

} // namespace

DlgPyUser::DlgPyUser(QWidget* parent, PyObject* description)
    : QDialog(parent)
    , m_description(description)
{
    RororizideraInterface* py = pyBridge();

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DlgPyUser"));
    resize(400, 124);
    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setGeometry(280, 20, 91, 91);
    m_buttonBox->setOrientation(Qt::Vertical);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    setWindowTitle(tr("Dialog"));
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &DlgPyUser::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Everything below that reads the description depends on this flag, which also proves that the
    // bridge exists. Without a dictionary the dialog still opens, but with no elements, no caption
    // and no time limit.
    const bool isDict = py && description && py->pyDictCheck(description);
    const QString help = isDict ? dlgTextItem(description, "help") : QString();
    // The Help button stays only if there is something to show, either a text or a help file.
    // Otherwise setting the standard buttons again replaces the whole set and drops it.
    if (!help.isEmpty() || !helpFile().isEmpty())
        connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &DlgPyUser::helpRequest);
    else
        m_buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(isDict ? dlgTextItem(description, "caption") : QString());

    PyObject* content = isDict ? py->pyDictGetItemString(description, "content") : nullptr;
    if (content && py->pyDictCheck(content)) {
        ZoreduvImpl* impl = ZoreduvImpl::instance();
        // The letter X sets the character unit. It is measured the same way as in textWidth, so
        // widths given in characters and widths of real texts can be compared.
        const QSize x = impl ? impl->GetTextExtent(QStringLiteral("X"), font())
                             : QFontMetrics(font()).size(Qt::TextSingleLine, QStringLiteral("X"));
        m_cw = x.width();
        m_ch = x.height();
        // A line is one and a half times the text height, rounded up for odd results: a height of
        // 13 gives (39 + 1) / 2 = 20.
        m_lh = (3 * m_ch + 1) / 2;
        const QSize size = layoutElement(content, this, 10, 10);
        // The layout decides the window size, so this must follow layoutElement. Content of 200 by
        // 100 puts the 91 wide button box at x = 210 and fixes the dialog at 311 by 120; the
        // height never falls below that of the button box.
        m_buttonBox->move(size.width() + 10, 10);
        setFixedSize(size.width() + m_buttonBox->width() + 20,
                     std::max(size.height() + 20, m_buttonBox->height()));
        if (m_focus)
            m_focus->setFocus();
    }

    // The limit is in milliseconds, as QTimer takes it, and 0 or a missing entry means none. The
    // filter sits on the application object, so input to any window of the program can stop the
    // countdown, not just input to this dialog.
    const int timeout = isDict ? pyDictGetInt(description, "timeout", 0) : 0;
    if (timeout != 0) {
        qApp->installEventFilter(this);
        m_filtering = true;
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &DlgPyUser::on_timer);
        m_timer->start(timeout);
    }
}

DlgPyUser::~DlgPyUser()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

// Derives the help file from the "chm" entry: "abc.chm" becomes "abc.py", and scriptHelpFile looks
// up the help for that script name. An empty result means no help file, which the constructor uses
// to decide on the Help button.
QString DlgPyUser::helpFile() const
{
    RororizideraInterface* py = pyBridge();
    if (!py || !m_description || !py->pyDictCheck(m_description))
        return QString();
    QString chm = dlgTextItem(m_description, "chm");
    if (chm.isEmpty())
        return QString();
    chm.replace(QLatin1String(".chm"), QLatin1String(".py"));
    return scriptHelpFile(chm);
}

int DlgPyUser::textWidth(const QString& text) const
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    return impl ? impl->GetTextExtent(text, font()).width() : fontMetrics().horizontalAdvance(text);
}

// Keys count up from 1 and are not reused within a dialog, so 0 can mark an element or list entry
// without a widget.
qint64 DlgPyUser::addWidget(QWidget* widget)
{
    const qint64 key = m_nextKey++;
    m_widgets.insert(key, widget);
    return key;
}

// The new int object needs no release here, because the set-item operation takes over its
// reference.
void DlgPyUser::writeKey(PyObject* element, qint64 key)
{
    RororizideraInterface* py = pyBridge();
    py->pyDictSetItemString(element, "hwnd", py->pyIntFromLong(key));
}

// Creates the widget of one element at (x, y) in the parent's coordinates and returns the space it
// takes. Boxes and radio groups go to their own methods, and boxes call back here for their
// children. The bridge is not tested for null because the constructor starts the walk only with a
// working one.
QSize DlgPyUser::layoutElement(PyObject* element, QWidget* parent, int x, int y)
{
    RororizideraInterface* py = pyBridge();
    if (!element || !py->pyDictCheck(element))
        return QSize();
    const std::string type = pyDictGetString(element, "type");
    if (type == "hBox" || type == "vBox")
        return layoutBox(element, parent, x, y, type == "hBox");
    if (type == "radio" || type == "radioExt")
        return layoutRadio(element, parent, x, y, type == "radioExt");

    QSize size;
    qint64 key = 0;
    if (type == "label") {
        const QString text = dlgTextItem(element, "text");
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The width in characters is a minimum that the longest line can exceed. With a unit of 8
        // pixels, a width of 10 gives 88, but a line of 120 pixels makes the label 120 wide.
        int width = (pyDictGetInt(element, "width", 1) + 1) * m_cw;
        for (const QString& line : lines)
            width = std::max(width, textWidth(line));
        size = QSize(width, lines.size() * m_ch);
        auto* label = new QLabel(text, parent);
        // The small downward shift brings the label's text closer to that of an edit beside it: a
        // line height of 20 moves it by 3 pixels.
        label->setGeometry(x, y + (m_lh + 4) / 8, size.width(), size.height());
        m_lastLabel = label;
        key = addWidget(label);
    } else if (type == "edit") {
        size = QSize((pyDictGetInt(element, "width", 5) + 1) * m_cw, m_lh);
        auto* edit = new QLineEdit(dlgTextItem(element, "value"), parent);
        edit->setGeometry(x, y, size.width(), size.height());
        edit->setReadOnly(pyDictGetString(element, "readonly") == "true");
        // Making the edit the label's buddy lets a shortcut letter marked with & in the label move
        // the focus to it.
        if (m_lastLabel)
            m_lastLabel->setBuddy(edit);
        PyObject* sel = py->pyDictGetItemString(element, "sel");
        if (sel && py->pyTupleCheck(sel)) {
            // A short tuple or an entry that is no integer counts as 0 instead of failing.
            auto item = [&](qint64 i) {
                if (i >= py->pyObjectSize(sel))
                    return 0;
                PyObject* value = py->pyTupleGetItem(sel, i);
                return value && py->pyIntCheck(value) ? int(py->pyIntAsLong(value)) : 0;
            };
            const int start = item(0);
            const int end = item(1);
            // The script gives start and end, while Qt wants start and length: (2, 5) selects 3
            // characters from position 2. If several edits have "sel", the last one gets the
            // focus.
            edit->setSelection(start, end - start);
            m_focus = edit;
        }
        key = addWidget(edit);
    } else if (type == "combo") {
        size = QSize((pyDictGetInt(element, "width", 5) + 1) * m_cw, m_lh);
        auto* combo = new QComboBox(parent);
        combo->setGeometry(x, y, size.width(), size.height());
        if (m_lastLabel)
            m_lastLabel->setBuddy(combo);
        if (PyObject* items = dlgListItem(py, element, "items")) {
            const qint64 count = py->pyListSize(items);
            for (qint64 i = 0; i < count; ++i) {
                PyObject* item = py->pyListGetItem(items, i);
                if (item && py->pyStringCheck(item))
                    combo->addItem(fromScriptText(py->pyStringAsString(item)));
            }
            if (count > 0)
                combo->setCurrentIndex(pyDictGetInt(element, "value", 0));
        }
        key = addWidget(combo);
    } else if (type == "check") {
        const QString text = dlgTextItem(element, "text");
        size = QSize(std::max((pyDictGetInt(element, "width", 1) + 1) * m_cw, textWidth(text) + 3 * m_cw), m_lh);
        auto* check = new QCheckBox(text, parent);
        check->setGeometry(x, y, size.width(), size.height());
        check->setChecked(pyDictGetInt(element, "value", 0) != 0);
        // A check box carries its own text, so the label before it must not be tied to an edit or
        // combo that follows.
        m_lastLabel = nullptr;
        key = addWidget(check);
    }
    // An element of unknown type arrives here with key 0, which finds no widget later.
    writeKey(element, key);
    return size;
}

// Places the children one after another, side by side or stacked, and returns the extent of the
// whole box. Along the row or column the sizes add up, and across it the largest child counts.
QSize DlgPyUser::layoutBox(PyObject* element, QWidget* parent, int x, int y, bool horizontal)
{
    RororizideraInterface* py = pyBridge();
    int width = 0;
    int height = 0;
    m_lastLabel = nullptr;
    const QString title = dlgTextItem(element, "text");
    const int padding = pyDictGetInt(element, "padding", 0);
    QGroupBox* frame = nullptr;
    QWidget* host = parent;
    int cx = x;
    int cy = y;
    if (!title.isEmpty()) {
        frame = new QGroupBox(title, parent);
        frame->setFlat(false);
        frame->move(x, y);
        host = frame;
        // Inside a titled frame the children are positioned relative to the frame, so the start
        // point is reset to an inner margin. With a unit of 8 and a line height of 20 that is (12,
        // 20), leaving room for the title.
        cx = (3 * m_cw + 1) / 2;
        cy = m_lh;
        width = cx;
        height = cy;
    }
    if (PyObject* children = dlgListItem(py, element, "content")) {
        const qint64 count = py->pyListSize(children);
        for (qint64 i = 0; i < count; ++i) {
            const QSize child = layoutElement(py->pyListGetItem(children, i), host, cx, cy);
            // Padding goes between children only, so the last one adds none.
            const int pad = i + 1 < count ? padding : 0;
            if (horizontal) {
                height = std::max(height, child.height());
                width += child.width() + pad;
                cx += child.width() + pad;
            } else {
                width = std::max(width, child.width());
                height += child.height() + pad;
                cy += child.height() + pad;
            }
        }
    }
    if (frame) {
        width += (3 * m_cw + 1) / 2;
        height += (3 * m_lh + 1) / 2;
        frame->resize(width, height);
    }
    // Labels inside the box must not become partners of edits placed after it.
    m_lastLabel = nullptr;
    return QSize(width, height);
}

QSize DlgPyUser::layoutRadio(PyObject* element, QWidget* parent, int x, int y, bool join)
{
    RororizideraInterface* py = pyBridge();
    int width = 0;
    int height = 0;
    PyObject* items = dlgListItem(py, element, "items");
    if (!items)
        return QSize();
    const qint64 count = py->pyListSize(items);
    PyObject* keys = py->pyListNew(count);
    if (!keys)
        return QSize();
    // A new list has empty slots, so each gets a 0 first. Items skipped below keep that 0, and
    // list positions stay equal to item positions.
    for (qint64 i = 0; i < count; ++i)
        py->pyListSetItem(keys, i, py->pyIntFromLong(0));

    const QString title = dlgTextItem(element, "text");
    QGroupBox* frame = title.isEmpty() ? nullptr : new QGroupBox(title, parent);
    // "radio" starts a new exclusive group, while "radioExt" joins the one before it, so that only
    // one button across both elements can be checked. The first radio element always gets a new
    // group.
    if (!join || !m_currentGroup)
        m_currentGroup = new QButtonGroup(frame ? static_cast<QObject*>(frame) : static_cast<QObject*>(parent));
    int bx = x;
    int by = y;
    if (frame) {
        frame->setFlat(false);
        // The buttons are children of the parent and not of the frame, so the frame's margins are
        // added to x and y here, unlike in layoutBox.
        bx = x + (3 * m_cw + 1) / 2;
        by = y + m_lh;
    }
    const int selected = pyDictGetInt(element, "value", 0);
    for (qint64 i = 0; i < count; ++i) {
        PyObject* item = py->pyListGetItem(items, i);
        if (!item || !py->pyStringCheck(item))
            continue;
        const QString text = fromScriptText(py->pyStringAsString(item));
        width = std::max(width, textWidth(text) + 4 * m_cw);
        auto* button = new QRadioButton(text, parent);
        button->setGeometry(bx, by, width, m_lh);
        m_currentGroup->addButton(button);
        // A value outside the item range, such as -1, checks no button of this element.
        if (i == selected)
            button->setChecked(true);
        py->pyListSetItem(keys, i, py->pyIntFromLong(addWidget(button)));
        by += m_lh;
        height += m_lh;
    }
    width += 3 * m_cw;
    if (frame) {
        width += 3 * m_cw + 1;
        height += (3 * m_lh + 1) / 2;
        frame->setGeometry(x, y, width, height);
    }
    // The dictionary takes over the reference to the key list.
    py->pyDictSetItemString(element, "hwndList", keys);
    return QSize(width, height);
}

bool DlgPyUser::CheckControls(PyObject* element)
{
    RororizideraInterface* py = pyBridge();
    if (!py || !element || !py->pyDictCheck(element))
        return true;
    const std::string type = pyDictGetString(element, "type");
    if (type == "hBox" || type == "vBox") {
        if (PyObject* children = dlgListItem(py, element, "content")) {
            const qint64 count = py->pyListSize(children);
            for (qint64 i = 0; i < count; ++i) {
                // The walk ends at the first failed check. Elements before it have already been
                // written back, and the next OK writes them again.
                if (!CheckControls(py->pyListGetItem(children, i)))
                    return false;
            }
        }
        return true;
    }
    if (type == "label")
        return true;
    if (type == "edit") {
        // The key comes from a dictionary the script can change. The lookup and the cast give null
        // for an unknown key or another kind of widget, and the element is then passed over.
        auto* edit = qobject_cast<QLineEdit*>(widgetForKey(pyDictGetInt(element, "hwnd", 0)));
        if (!edit)
            return true;
        const int min = pyDictGetInt(element, "min", dlgNoMin);
        const int max = pyDictGetInt(element, "max", dlgNoMax);
        const QString text = edit->text();
        if (min != dlgNoMin && max != dlgNoMax) {
            const int value = std::atoi(text.toLatin1().constData());
            if (!dlgIsIntegerText(text) || value < min || value > max) {
                ZoreduvImpl* impl = ZoreduvImpl::instance();
                QWidget* owner = impl && impl->activeView() ? static_cast<QWidget*>(impl->activeView())
                                                             : static_cast<QWidget*>(this);
                VezEdaviv::msgBoxHelper(owner, QMessageBox::Information, dlgMiscText("Eingabefehler"),
                                        dlgMiscText("Geben Sie bitte eine ganze Zahl zwischen %1 und %2 ein!")
                                            .arg(min).arg(max),
                                        QString(), QMessageBox::Ok, QMessageBox::Ok);
                edit->setFocus();
                return false;
            }
        }
        const QByteArray bytes = toScriptText(text);
        // The value goes back as text even when a range was checked, so the script has to convert
        // it itself.
        py->pyDictSetItemString(element, "value", py->pyStringFromStringAndSize(bytes.constData(), bytes.size()));
        const int cursor = edit->cursorPosition();
        // Without a selection both entries get the cursor position, for example 3 and 3 with the
        // cursor after the third character. They are separate from the "sel" tuple that sets the
        // initial selection.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : cursor;
        py->pyDictSetItemString(element, "sel0", py->pyIntFromLong(start));
        py->pyDictSetItemString(element, "sel1", py->pyIntFromLong(cursor));
        return true;
    }
    if (type == "combo") {
        if (auto* combo = qobject_cast<QComboBox*>(widgetForKey(pyDictGetInt(element, "hwnd", 0))))
            py->pyDictSetItemString(element, "value", py->pyIntFromLong(combo->currentIndex()));
        return true;
    }
    if (type == "check") {
        if (auto* check = qobject_cast<QCheckBox*>(widgetForKey(pyDictGetInt(element, "hwnd", 0))))
            py->pyDictSetItemString(element, "value", py->pyIntFromLong(check->isChecked() ? 1 : 0));
        return true;
    }
    if (type == "radio" || type == "radioExt") {
        PyObject* keys = dlgListItem(py, element, "hwndList");
        if (!keys)
            return true;
        const qint64 count = py->pyListSize(keys);
        for (qint64 i = 0; i < count; ++i) {
            PyObject* item = py->pyListGetItem(keys, i);
            const qint64 key = item && py->pyIntCheck(item) ? py->pyIntAsLong(item) : 0;
            auto* button = qobject_cast<QAbstractButton*>(widgetForKey(key));
            // The stored value is the position in "items", counting skipped entries: for "a", 5,
            // "b" the keys may be 1, 0, 2, and choosing "b" writes 2. If no button of this element
            // is checked, "value" stays as it was.
            if (button && button->isChecked()) {
                py->pyDictSetItemString(element, "value", py->pyIntFromLong(i));
                break;
            }
        }
        return true;
    }
    qWarning() << "CheckControls(): wrong type";
    return true;
}

// Closes the dialog only after all values are written back. Cancel and the time limit go through
// reject() and leave the script's values untouched.
void DlgPyUser::accept()
{
    RororizideraInterface* py = pyBridge();
    if (!py || !m_description || !py->pyDictCheck(m_description))
        return;
    PyObject* content = py->pyDictGetItemString(m_description, "content");
    if (!content || !py->pyDictCheck(content))
        return;
    if (CheckControls(content))
        QDialog::accept();
}

void DlgPyUser::helpRequest()
{
    RororizideraInterface* py = pyBridge();
    const QString help = py && m_description && py->pyDictCheck(m_description) ? dlgTextItem(m_description, "help")
                                                                               : QString();
    // A help text takes precedence over a help file.
    if (!help.isEmpty()) {
        VezEdaviv::msgBoxHelper(this, QMessageBox::Information, tr("Hilfe"), help, QString(), QMessageBox::Ok,
                                QMessageBox::Ok);
        return;
    }
    const QString file = helpFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // These formats open in the desktop's own application, while HTML is shown in a dialog on top
    // of this one.
    if (file.endsWith(QLatin1String(".chm")) || file.endsWith(QLatin1String(".pdf"))) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    } else if (file.endsWith(QLatin1String(".html"))) {
        DlgPyHelp dialog(QUrl::fromLocalFile(file), this);
        dialog.exec();
    }
}

void DlgPyUser::on_timer()
{
    reject();
}

void DlgPyUser::stopTimer()
{
    if (!m_timer)
        return;
    // Disconnecting as well as stopping makes sure that on_timer can no longer close the dialog.
    // The timer object remains, so timer() still returns it.
    m_timer->disconnect(this);
    m_timer->stop();
}

bool DlgPyUser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        stopTimer();
    } else if (event->type() == QEvent::MouseMove) {
        // The first mouse move is only noted and the countdown goes on; the second one stops it. A
        // key press stops it at once.
        if (!m_mouseMoved) {
            m_mouseMoved = true;
            qDebug() << "Maus im Fenster bewegt";
        } else {
            stopTimer();
        }
    }
    // The event is passed on to the base class and not swallowed here, so watching does not keep
    // input from its target.
    return QDialog::eventFilter(watched, event);
}
