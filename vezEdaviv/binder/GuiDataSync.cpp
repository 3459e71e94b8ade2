/*
 * Keeps widgets and program variables in step through pointers to the variables. A binder stores
 * the pair in the table for its widget type, connects the change signal and shows the current
 * value. When the user changes a widget, its slot looks up the binding by sender, writes the
 * variable and calls finishChange(), which announces the change and refreshes the bound widgets. A
 * variable changed by the program appears at the next updateGui(). Showing runs with the widget's
 * signals blocked, so a refresh is not taken for user input. The variables have to outlive their
 * bindings.
 */
#include "binder/GuiDataSync.h"

#include "color/ColorButton.h"
#include "slider/QSliderX.h"
#include "spinbox/QDoubleSpinBoxX.h"
#include "spinbox/QSpinBoxX.h"
#include "utility/GuiToolFunctions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>

namespace VezEdaviv {

namespace {

// Runs show() with the object's signals blocked and restores its blocking state.
template <class Fn>
void guiDataSyncWithSignalsBlocked(QObject* object, Fn show)
{
    // The earlier state is put back instead of plain false, so an object the caller had blocked
    // stays blocked.
    const bool wasBlocked = object->blockSignals(true);
    show();
    object->blockSignals(wasBlocked);
}

int guiDataSyncEffectiveGroupMask(const ChoiceBinding& c)
{
    // For a button group a mask of 0 means the whole number: ~0 has all bits set.
    return c.mask ? c.mask : ~0;
}

// Looks for the value among the items' user data, where the first match wins, and otherwise takes
// it as an index. With data 10, 20, 30 the value 20 selects index 1; in a box without data the
// value 2 selects index 2.
void guiDataSyncShowComboBoxData(QComboBox* box, int value)
{
    const QVariant wanted(value);
    int index = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i, Qt::UserRole) == wanted) {
            index = i;
            break;
        }
    }
    box->setCurrentIndex(index >= 0 ? index : value);
}

void guiDataSyncShowComboBoxText(QComboBox* box, const QString& text)
{
    // A box that is not editable ignores a text it does not list and would keep its old choice, so
    // an empty text clears the selection by index.
    if (box->isEditable() || !text.isEmpty())
        box->setCurrentText(text);
    else
        box->setCurrentIndex(-1);
}

void guiDataSyncShowListBox(QListWidget* list, const QString& text)
{
    // Compares the whole text and its case; of several equal entries the first is taken.
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (!found.isEmpty())
        list->setCurrentItem(found.first());
    else
        list->clearSelection();
}

void guiDataSyncShowButtonGroup(QButtonGroup* group, const ChoiceBinding& c)
{
    // The masked bits are not shifted, only moved by the offset. Value 13 with mask 3 and offset
    // 10 gives 1 + 10, so the button with id 11 is checked. A bool uses the ids 0 and 1.
    if (c.intValue)
        setCheckedButton(group, (*c.intValue & guiDataSyncEffectiveGroupMask(c)) + c.offset);
    else
        setCheckedButton(group, *c.boolValue ? 1 : 0);
}

// The value a check or group box shows, before inverting.
int guiDataSyncShownChoice(const ChoiceBinding& c)
{
    // Exactly one of the two pointers is set by the binders, and it tells the kind of variable.
    // With a mask one set bit is enough for 1; without a mask the number passes unchanged, so it
    // may be other than 0 or 1.
    if (!c.intValue)
        return *c.boolValue ? 1 : 0;
    if (c.mask)
        return (*c.intValue & c.mask) ? 1 : 0;
    return *c.intValue;
}

void guiDataSyncShowCheckBox(QCheckBox* box, const ChoiceBinding& c)
{
    setCheckBoxValue(box, invertCheckValue(guiDataSyncShownChoice(c), c.invert), c.keepTwoState);
}

void guiDataSyncShowGroupBox(QGroupBox* box, const ChoiceBinding& c)
{
    // Any number other than 0 counts as checked, since a group box has two states.
    const bool on = guiDataSyncShownChoice(c) != 0;
    box->setChecked(c.invert ? !on : on);
}

// Stores the state s of a check or group box (already inverted back).
void guiDataSyncStoreChoice(const ChoiceBinding& c, int s)
{
    // With a mask the other bits stay as they are: mask 4 turns 3 into 7 when checked and 7 back
    // into 3 when unchecked. A mask of several bits is set or cleared as a whole.
    if (!c.intValue)
        *c.boolValue = s != 0;
    else if (!c.mask)
        *c.intValue = s;
    else if (s)
        *c.intValue |= c.mask;
    else
        *c.intValue &= ~c.mask;
}

// Text edits keep the cursor's character position and both scroll bars.
template <class Edit, class SetText>
void guiDataSyncShowTextKeepingPlace(Edit* edit, SetText setText)
{
    // Read before setText() runs, because replacing the text resets the cursor and the scroll
    // bars. Only the position is kept, not a selection.
    const int position = edit->textCursor().position();
    const int h = edit->horizontalScrollBar()->value();
    const int v = edit->verticalScrollBar()->value();
    setText();
    QTextCursor cursor = edit->textCursor();
    // characterCount() includes the closing paragraph separator, so the last valid position is one
    // less: "abc" counts 4, and a cursor from position 10 goes to 3.
    cursor.setPosition(std::min(position, edit->document()->characterCount() - 1));
    edit->setTextCursor(cursor);
    // The scroll bars come last, since setting the cursor may scroll the view to make it visible.
    edit->horizontalScrollBar()->setValue(h);
    edit->verticalScrollBar()->setValue(v);
}

void guiDataSyncShowLineEdit(QLineEdit* edit, const QString& text)
{
    // setText() moves the cursor to the end, which would disturb typing in the middle. If the new
    // text is shorter than the old position, the cursor stays at its end.
    const int position = edit->cursorPosition();
    edit->setText(text);
    edit->setCursorPosition(position);
}

// Each table, over a snapshot, skipping destroyed widgets.
template <class W, class V, class Fn>
void guiDataSyncShowAll(const GuiDataSync::Table<W, V>& table, Fn show)
{
    // A binder called while widgets are being shown could change the table under the loop. The
    // copy keeps the iteration valid, and its QPointers turn null for widgets destroyed meanwhile.
    const GuiDataSync::Table<W, V> snapshot = table;
    for (const auto& binding : snapshot) {
        W* widget = binding.widget.data();
        if (!widget)
            continue;
        guiDataSyncWithSignalsBlocked(widget, [&] { show(widget, binding.value); });
    }
}

} // namespace

GuiDataSync::GuiDataSync(QObject* parent)
    : QObject(parent)
{
}

// Keeps one entry per widget in a table: binding a widget again replaces its variable. The key is
// the bare address, so the entry of a destroyed widget is reused when a new one gets the same
// address, which is why the QPointer is renewed too.
template <class W, class V>
void GuiDataSync::store(Table<W, V>& table, W* widget, V value)
{
    for (auto& binding : table) {
        if (binding.key == widget) {
            binding.widget = widget;
            binding.value = value;
            return;
        }
    }
    table.push_back({widget, QPointer<W>(widget), value});
}

// The QPointer is tested besides the address, so the entry left by a destroyed widget is not taken
// for a new one at the same place. The result points into the table; use it before another binding
// is added.
template <class W, class V>
V* GuiDataSync::find(Table<W, V>& table, const QObject* widget)
{
    for (auto& binding : table) {
        if (binding.key == widget && binding.widget)
            return &binding.value;
    }
    return nullptr;
}

// ----- binders

void GuiDataSync::addSpinBox(QSpinBox* box, int* value)
{
    // The other binders follow the same steps: store, connect, show. Qt::UniqueConnection keeps a
    // repeated call from connecting twice, which would run the slot twice per change.
    store(m_spinBoxes, box, value);
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &GuiDataSync::on_spinBox_valueChanged,
            Qt::UniqueConnection);
    // The box limits the value to its range, and with signals blocked the variable does not learn
    // of it: with a maximum of 99 a variable of 200 shows as 99 and stays 200 until the user
    // changes the box.
    guiDataSyncWithSignalsBlocked(box, [&] { box->setValue(*value); });
}

void GuiDataSync::addSpinBoxShort(QSpinBox* box, short* value)
{
    // A table of its own, because the variable is a short and must be written through a pointer of
    // that type.
    store(m_spinBoxesShort, box, value);
    connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &GuiDataSync::on_spinBox_valueChanged_short,
            Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { box->setValue(*value); });
}

void GuiDataSync::addDoubleSpinBox(QDoubleSpinBox* box, double* value)
{
    store(m_doubleSpinBoxes, box, value);
    connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &GuiDataSync::on_doubleSpinBox_valueChanged, Qt::UniqueConnection);
    // The box rounds to its decimals while the variable keeps its precision: 0.127 shows as 0.13
    // with two decimals.
    guiDataSyncWithSignalsBlocked(box, [&] { box->setValue(*value); });
}

void GuiDataSync::addDoubleSpinBoxX(QDoubleSpinBoxX* box, double* value)
{
    store(m_doubleSpinBoxesX, box, value);
    connect(box, &QDoubleSpinBoxX::si_value3Changed, this, &GuiDataSync::on_doubleSpinBoxX_value3Changed,
            Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { box->setValue3(*value); });
}

void GuiDataSync::addSpinBoxX(QSpinBoxX* box, int* value)
{
    store(m_spinBoxesX, box, value);
    connect(box, &QSpinBoxX::si_value3Changed, this, &GuiDataSync::on_spinBoxX_value3Changed, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { box->setValue3(*value); });
}

void GuiDataSync::addSlider(QSlider* slider, int* value)
{
    store(m_sliders, slider, value);
    connect(slider, &QSlider::valueChanged, this, &GuiDataSync::on_slider_valueChanged, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(slider, [&] { slider->setValue(*value); });
}

void GuiDataSync::addSliderX(QSliderX* slider, int* value)
{
    store(m_slidersX, slider, value);
    connect(slider, &QSliderX::si_value3Changed, this, &GuiDataSync::on_sliderX_value3Changed, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(slider, [&] { slider->setValue3(*value); });
}

void GuiDataSync::addComboBox(QComboBox* box, int* value)
{
    store(m_comboBoxes, box, value);
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GuiDataSync::on_comboBox_currentIndexChanged, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { guiDataSyncShowComboBoxData(box, *value); });
}

void GuiDataSync::addComboBoxBool(QComboBox* box, bool* value)
{
    store(m_comboBoxesBool, box, value);
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GuiDataSync::on_comboBox_currentIndexChanged_bool, Qt::UniqueConnection);
    // Item 0 stands for false and item 1 for true, so the box needs its two entries before it is
    // bound.
    guiDataSyncWithSignalsBlocked(box, [&] { box->setCurrentIndex(*value ? 1 : 0); });
}

void GuiDataSync::addComboBoxText(QComboBox* box, QString* value)
{
    store(m_comboBoxesText, box, value);
    // In an editable box this signal also comes while the user types, so the variable follows the
    // keystrokes.
    connect(box, &QComboBox::currentTextChanged, this, &GuiDataSync::on_comboBox_currentTextChanged,
            Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { guiDataSyncShowComboBoxText(box, *value); });
}

void GuiDataSync::addListBox(QListWidget* list, QString* value)
{
    store(m_listBoxes, list, value);
    connect(list, &QListWidget::currentTextChanged, this, &GuiDataSync::on_listBox_currentTextChanged,
            Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(list, [&] { guiDataSyncShowListBox(list, *value); });
}

void GuiDataSync::addButtonGroup(QButtonGroup* group, int* value, int offset, int mask)
{
    ChoiceBinding c;
    c.intValue = value;
    c.offset = offset;
    c.mask = mask;
    store(m_buttonGroups, group, c);
    connect(group, &QButtonGroup::idClicked, this, &GuiDataSync::on_buttonGroup_buttonClicked, Qt::UniqueConnection);
    // Blocking covers the signals of the group object; the single buttons can still emit their
    // own.
    guiDataSyncWithSignalsBlocked(group, [&] { guiDataSyncShowButtonGroup(group, c); });
}

void GuiDataSync::addButtonGroupBool(QButtonGroup* group, bool* value)
{
    ChoiceBinding c;
    c.boolValue = value;
    // Shares table and slot with the int variant; there the null intValue leads to the bool
    // branch.
    store(m_buttonGroups, group, c);
    connect(group, &QButtonGroup::idClicked, this, &GuiDataSync::on_buttonGroup_buttonClicked, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(group, [&] { guiDataSyncShowButtonGroup(group, c); });
}

void GuiDataSync::addCheckBox(QCheckBox* box, bool* value, bool invert)
{
    ChoiceBinding c;
    c.boolValue = value;
    c.invert = invert;
    store(m_checkBoxes, box, c);
    connect(box, &QCheckBox::stateChanged, this, &GuiDataSync::on_checkBox_stateChanged, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { guiDataSyncShowCheckBox(box, c); });
}

void GuiDataSync::addCheckBox(QCheckBox* box, int* value, int mask, bool invert)
{
    ChoiceBinding c;
    c.intValue = value;
    // With a mask several boxes can share one number, each bound to its own bits; without one the
    // box holds the whole number.
    c.mask = mask;
    c.invert = invert;
    store(m_checkBoxes, box, c);
    connect(box, &QCheckBox::stateChanged, this, &GuiDataSync::on_checkBox_stateChanged, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { guiDataSyncShowCheckBox(box, c); });
}

void GuiDataSync::addGroupBox(QGroupBox* box, bool* value, bool invert)
{
    ChoiceBinding c;
    c.boolValue = value;
    c.invert = invert;
    store(m_groupBoxes, box, c);
    connect(box, &QGroupBox::toggled, this, &GuiDataSync::on_groupBox_toggled, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { guiDataSyncShowGroupBox(box, c); });
}

void GuiDataSync::addGroupBox(QGroupBox* box, int* value, int mask, bool invert)
{
    ChoiceBinding c;
    c.intValue = value;
    c.mask = mask;
    c.invert = invert;
    store(m_groupBoxes, box, c);
    connect(box, &QGroupBox::toggled, this, &GuiDataSync::on_groupBox_toggled, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(box, [&] { guiDataSyncShowGroupBox(box, c); });
}

void GuiDataSync::addTextEdit(QTextEdit* edit, QString* html)
{
    store(m_textEdits, edit, html);
    connect(edit, &QTextEdit::textChanged, this, &GuiDataSync::on_textEdit_textChanged, Qt::UniqueConnection);
    // setText() detects by itself whether the string is HTML or plain text, so the variable may
    // start as either.
    guiDataSyncWithSignalsBlocked(edit, [&] { guiDataSyncShowTextKeepingPlace(edit, [&] { edit->setText(*html); }); });
}

void GuiDataSync::addPlainTextEdit(QPlainTextEdit* edit, QString* text)
{
    store(m_plainTextEdits, edit, text);
    connect(edit, &QPlainTextEdit::textChanged, this, &GuiDataSync::on_plainTextEdit_textChanged,
            Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(edit, [&] { guiDataSyncShowTextKeepingPlace(edit, [&] { edit->setPlainText(*text); }); });
}

void GuiDataSync::addLineEdit(QLineEdit* edit, QString* value)
{
    store(m_lineEdits, edit, value);
    connect(edit, &QLineEdit::textChanged, this, &GuiDataSync::on_lineEdit_textChanged, Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(edit, [&] { guiDataSyncShowLineEdit(edit, *value); });
}

void GuiDataSync::addColorButton(ColorButton* button, QColor* value)
{
    store(m_colorButtons, button, value);
    connect(button, &ColorButton::colorChanged, this, &GuiDataSync::on_colorButton_colorChanged,
            Qt::UniqueConnection);
    guiDataSyncWithSignalsBlocked(button, [&] { button->setColor(*value); });
}

// ----- showing

void GuiDataSync::updateGui()
{
    // Goes type by type, not in the order of binding. Widgets bound to the same variable receive
    // the same value here, which is how one follows a change made in the other.
    guiDataSyncShowAll(m_spinBoxes, [](QSpinBox* w, int* v) { w->setValue(*v); });
    guiDataSyncShowAll(m_spinBoxesShort, [](QSpinBox* w, short* v) { w->setValue(*v); });
    guiDataSyncShowAll(m_doubleSpinBoxes, [](QDoubleSpinBox* w, double* v) { w->setValue(*v); });
    guiDataSyncShowAll(m_doubleSpinBoxesX, [](QDoubleSpinBoxX* w, double* v) { w->setValue3(*v); });
    guiDataSyncShowAll(m_spinBoxesX, [](QSpinBoxX* w, int* v) { w->setValue3(*v); });
    guiDataSyncShowAll(m_sliders, [](QSlider* w, int* v) { w->setValue(*v); });
    guiDataSyncShowAll(m_slidersX, [](QSliderX* w, int* v) { w->setValue3(*v); });
    guiDataSyncShowAll(m_comboBoxes, [](QComboBox* w, int* v) { guiDataSyncShowComboBoxData(w, *v); });
    guiDataSyncShowAll(m_comboBoxesBool, [](QComboBox* w, bool* v) { w->setCurrentIndex(*v ? 1 : 0); });
    guiDataSyncShowAll(m_comboBoxesText, [](QComboBox* w, QString* v) { guiDataSyncShowComboBoxText(w, *v); });
    guiDataSyncShowAll(m_listBoxes, [](QListWidget* w, QString* v) { guiDataSyncShowListBox(w, *v); });
    guiDataSyncShowAll(m_buttonGroups, [](QButtonGroup* w, const ChoiceBinding& c) { guiDataSyncShowButtonGroup(w, c); });
    guiDataSyncShowAll(m_checkBoxes, [](QCheckBox* w, const ChoiceBinding& c) { guiDataSyncShowCheckBox(w, c); });
    guiDataSyncShowAll(m_groupBoxes, [](QGroupBox* w, const ChoiceBinding& c) { guiDataSyncShowGroupBox(w, c); });
    guiDataSyncShowAll(m_textEdits, [](QTextEdit* w, QString* v) { guiDataSyncShowTextKeepingPlace(w, [&] { w->setText(*v); }); });
    guiDataSyncShowAll(m_plainTextEdits,
            [](QPlainTextEdit* w, QString* v) { guiDataSyncShowTextKeepingPlace(w, [&] { w->setPlainText(*v); }); });
    guiDataSyncShowAll(m_lineEdits, [](QLineEdit* w, QString* v) { guiDataSyncShowLineEdit(w, *v); });
    guiDataSyncShowAll(m_colorButtons, [](ColorButton* w, QColor* v) { w->setColor(*v); });
    // Sent last, so that receivers find the bound widgets up to date.
    emit si_updateGui();
}

// Announces a change without refreshing the widgets, unlike finishChange().
void GuiDataSync::emitGuiChanged(QObject* object)
{
    emit si_guiChanged(object);
}

void GuiDataSync::finishChange(QObject* sender)
{
    // Announced before the refresh: a directly connected receiver may adjust further variables,
    // and updateGui() then shows those as well.
    emit si_guiChanged(sender);
    updateGui();
}

// ----- changes by the user

void GuiDataSync::on_spinBox_valueChanged(int)
{
    // sender() is null when the slot is called directly and not through a signal; nothing happens
    // then. The other slots start with the same test.
    auto* w = qobject_cast<QSpinBox*>(sender());
    if (!w)
        return;
    // The table holds pointers to variables and find() returns a pointer to the entry, hence the
    // double dereference. Even without a binding the change is still announced below.
    if (int** v = find(m_spinBoxes, w))
        **v = w->value();
    finishChange(w);
}

void GuiDataSync::on_spinBox_valueChanged_short(int)
{
    auto* w = qobject_cast<QSpinBox*>(sender());
    if (!w)
        return;
    // The cast narrows, so the box's range has to fit a short: 40000 would arrive as -25536.
    if (short** v = find(m_spinBoxesShort, w))
        **v = static_cast<short>(w->value());
    finishChange(w);
}

void GuiDataSync::on_doubleSpinBox_valueChanged(double)
{
    auto* w = qobject_cast<QDoubleSpinBox*>(sender());
    if (!w)
        return;
    if (double** v = find(m_doubleSpinBoxes, w))
        **v = w->value();
    finishChange(w);
}

void GuiDataSync::on_doubleSpinBoxX_value3Changed(double)
{
    auto* w = qobject_cast<QDoubleSpinBoxX*>(sender());
    if (!w)
        return;
    if (double** v = find(m_doubleSpinBoxesX, w))
        **v = w->value3();
    finishChange(w);
}

void GuiDataSync::on_spinBoxX_value3Changed(int)
{
    auto* w = qobject_cast<QSpinBoxX*>(sender());
    if (!w)
        return;
    if (int** v = find(m_spinBoxesX, w))
        **v = w->value3();
    finishChange(w);
}

void GuiDataSync::on_slider_valueChanged(int)
{
    auto* w = qobject_cast<QSlider*>(sender());
    if (!w)
        return;
    if (int** v = find(m_sliders, w))
        **v = w->value();
    finishChange(w);
}

void GuiDataSync::on_sliderX_value3Changed(int)
{
    auto* w = qobject_cast<QSliderX*>(sender());
    if (!w)
        return;
    if (int** v = find(m_slidersX, w))
        **v = w->value3();
    finishChange(w);
}

void GuiDataSync::on_comboBox_currentIndexChanged(int)
{
    auto* w = qobject_cast<QComboBox*>(sender());
    if (!w)
        return;
    if (int** v = find(m_comboBoxes, w)) {
        // The reverse of guiDataSyncShowComboBoxData(): an item with data 20 at index 1 stores 20,
        // one without data stores 1. With nothing selected the data is invalid and -1 is stored.
        const QVariant data = w->itemData(w->currentIndex(), Qt::UserRole);
        **v = data.isValid() ? data.toInt() : w->currentIndex();
    }
    finishChange(w);
}

void GuiDataSync::on_comboBox_currentIndexChanged_bool(int)
{
    auto* w = qobject_cast<QComboBox*>(sender());
    if (!w)
        return;
    // An empty selection has index -1 and therefore stores false.
    if (bool** v = find(m_comboBoxesBool, w))
        **v = w->currentIndex() > 0;
    finishChange(w);
}

void GuiDataSync::on_comboBox_currentTextChanged(const QString& text)
{
    auto* w = qobject_cast<QComboBox*>(sender());
    if (!w)
        return;
    if (QString** v = find(m_comboBoxesText, w))
        **v = text;
    finishChange(w);
}

void GuiDataSync::on_listBox_currentTextChanged(const QString& text)
{
    auto* w = qobject_cast<QListWidget*>(sender());
    if (!w)
        return;
    if (QString** v = find(m_listBoxes, w))
        **v = text;
    finishChange(w);
}

void GuiDataSync::on_buttonGroup_buttonClicked(int)
{
    auto* w = qobject_cast<QButtonGroup*>(sender());
    if (!w)
        return;
    ChoiceBinding* c = find(m_buttonGroups, w);
    if (!c)
        return;
    // The id is read from the group and compared with the variable, so a click on the button
    // already checked returns without announcing a change.
    const int checked = w->checkedId();
    if (c->intValue) {
        // Takes the offset off again and replaces only the masked bits: value 13, mask 3, offset
        // 10 and a click on id 12 give 12 | 2, which is 14.
        const int m = guiDataSyncEffectiveGroupMask(*c);
        if (checked == (*c->intValue & m) + c->offset)
            return;
        *c->intValue = (*c->intValue & ~m) | ((checked - c->offset) & m);
    } else {
        // With no button checked the id is -1, which counts as false like id 0.
        const bool on = checked > 0;
        if (on == *c->boolValue)
            return;
        *c->boolValue = on;
    }
    finishChange(w);
}

void GuiDataSync::on_checkBox_stateChanged(int)
{
    auto* w = qobject_cast<QCheckBox*>(sender());
    if (!w)
        return;
    // The inversion is undone before storing, so the variable keeps its own sense while the box
    // shows the opposite.
    if (ChoiceBinding* c = find(m_checkBoxes, w))
        guiDataSyncStoreChoice(*c, invertCheckValue(checkBoxValue(w), c->invert));
    finishChange(w);
}

void GuiDataSync::on_groupBox_toggled(bool)
{
    auto* w = qobject_cast<QGroupBox*>(sender());
    if (!w)
        return;
    if (ChoiceBinding* c = find(m_groupBoxes, w)) {
        const bool on = w->isChecked();
        // Reduced to 1 or 0, so an int bound without a mask receives one of these two.
        guiDataSyncStoreChoice(*c, (c->invert ? !on : on) ? 1 : 0);
    }
    finishChange(w);
}

void GuiDataSync::on_textEdit_textChanged()
{
    auto* w = qobject_cast<QTextEdit*>(sender());
    if (!w)
        return;
    // toHtml() returns a complete HTML document, so after the first edit the variable holds markup
    // even if it began as plain text.
    if (QString** v = find(m_textEdits, w))
        **v = w->toHtml();
    finishChange(w);
}

void GuiDataSync::on_plainTextEdit_textChanged()
{
    auto* w = qobject_cast<QPlainTextEdit*>(sender());
    if (!w)
        return;
    // Unlike the rich text slot this stores the bare characters, so markup typed by the user stays
    // literal.
    if (QString** v = find(m_plainTextEdits, w))
        **v = w->toPlainText();
    finishChange(w);
}

void GuiDataSync::on_lineEdit_textChanged()
{
    auto* w = qobject_cast<QLineEdit*>(sender());
    if (!w)
        return;
    if (QString** v = find(m_lineEdits, w))
        **v = w->text();
    finishChange(w);
}

void GuiDataSync::on_colorButton_colorChanged(const QColor&)
{
    auto* w = qobject_cast<ColorButton*>(sender());
    if (!w)
        return;
    // The color is read back from the button, not taken from the signal's argument, so the
    // variable matches what the button holds now.
    if (QColor** v = find(m_colorButtons, w))
        **v = w->color();
    finishChange(w);
}

} // namespace VezEdaviv
