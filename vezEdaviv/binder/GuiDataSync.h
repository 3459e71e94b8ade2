#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QTextEdit;

namespace VezEdaviv {

class ColorButton;
class QDoubleSpinBoxX;
class QSliderX;
class QSpinBoxX;

// The value location of a button group, check box or group box.
struct ChoiceBinding
{
    int* intValue = nullptr;   // the bound int; when null, boolValue is used
    bool* boolValue = nullptr; // the bound bool
    int offset = 0;            // button groups: button id of the value 0
    int mask = 0;              // the bits of the int the widget shows; 0: the whole value
    bool invert = false;       // check and group boxes: the widget shows the negated value
    bool keepTwoState = true;  // check boxes: values 0 and 1 switch the box back to two-state
};

// Ties input widgets to variables of a plain record by pointer. Binding shows
// the variable's value in the widget; a change by the user writes it back,
// emits si_guiChanged with the widget and shows every bound value again
// (updateGui, which ends with si_updateGui). Several widgets may share one
// variable. The binder owns neither widgets nor variables; it keeps the
// widgets through guarded pointers and skips the binding of a destroyed one.
// Binding a widget again replaces its value location. GUI thread only.
class GuiDataSync : public QObject
{
    Q_OBJECT
public:
    explicit GuiDataSync(QObject* parent = nullptr);

    void addSpinBox(QSpinBox* box, int* value);
    void addSlider(QSlider* slider, int* value);
    void addDoubleSpinBoxX(QDoubleSpinBoxX* box, double* value);
    // Shows the item whose user-role data equals the value (else the value as index).
    void addComboBox(QComboBox* box, int* value);
    // Index 1 for true, 0 for false.
    void addComboBoxBool(QComboBox* box, bool* value);
    void addComboBoxText(QComboBox* box, QString* value);
    void addButtonGroup(QButtonGroup* group, int* value, int offset = 0, int mask = 0);
    void addButtonGroupBool(QButtonGroup* group, bool* value);
    void addCheckBox(QCheckBox* box, bool* value, bool invert = false);
    // The box shows the bits of mask (the whole value, tri-state included, with mask 0).
    void addCheckBox(QCheckBox* box, int* value, int mask, bool invert = false);
    void addGroupBox(QGroupBox* box, bool* value, bool invert = false);
    void addGroupBox(QGroupBox* box, int* value, int mask, bool invert = false);
    void addLineEdit(QLineEdit* edit, QString* value);
    void addSpinBoxShort(QSpinBox* box, short* value);
    void addDoubleSpinBox(QDoubleSpinBox* box, double* value);
    void addSpinBoxX(QSpinBoxX* box, int* value);
    void addSliderX(QSliderX* slider, int* value);
    void addListBox(QListWidget* list, QString* value);
    void addTextEdit(QTextEdit* edit, QString* html);
    void addPlainTextEdit(QPlainTextEdit* edit, QString* text);
    // The button shows the colour (setColor); a new colour is stored.
    void addColorButton(ColorButton* button, QColor* value);

    // Shows every bound value in its widget (signals blocked), then emits si_updateGui.
    void updateGui();
    void emitGuiChanged(QObject* object);

signals:
    void si_guiChanged(QObject* object);
    void si_updateGui();

protected slots:
    void on_spinBox_valueChanged(int value);
    void on_spinBox_valueChanged_short(int value);
    void on_doubleSpinBox_valueChanged(double value);
    void on_doubleSpinBoxX_value3Changed(double value);
    void on_spinBoxX_value3Changed(int value);
    void on_slider_valueChanged(int value);
    void on_sliderX_value3Changed(int value);
    void on_comboBox_currentIndexChanged(int index);
    void on_comboBox_currentIndexChanged_bool(int index);
    void on_comboBox_currentTextChanged(const QString& text);
    void on_listBox_currentTextChanged(const QString& text);
    void on_buttonGroup_buttonClicked(int id);
    void on_checkBox_stateChanged(int state);
    void on_groupBox_toggled(bool on);
    void on_textEdit_textChanged();
    void on_plainTextEdit_textChanged();
    void on_lineEdit_textChanged();
    void on_colorButton_colorChanged(const QColor& color);

public:
    // One binding: the widget (guarded; key keeps its address for look-ups)
    // and the location of its value.
    template <class W, class V>
    struct Binding
    {
        const QObject* key;
        QPointer<W> widget;
        V value;
    };
    template <class W, class V>
    using Table = QVector<Binding<W, V>>;

private:
    template <class W, class V>
    static void store(Table<W, V>& table, W* widget, V value);
    template <class W, class V>
    static V* find(Table<W, V>& table, const QObject* widget);
    void finishChange(QObject* sender);

    Table<QSpinBox, int*> m_spinBoxes;
    Table<QSpinBox, short*> m_spinBoxesShort;
    Table<QDoubleSpinBox, double*> m_doubleSpinBoxes;
    Table<QDoubleSpinBoxX, double*> m_doubleSpinBoxesX;
    Table<QSpinBoxX, int*> m_spinBoxesX;
    Table<QSlider, int*> m_sliders;
    Table<QSliderX, int*> m_slidersX;
    Table<QComboBox, int*> m_comboBoxes;
    Table<QComboBox, bool*> m_comboBoxesBool;
    Table<QComboBox, QString*> m_comboBoxesText;
    Table<QListWidget, QString*> m_listBoxes;
    Table<QButtonGroup, ChoiceBinding> m_buttonGroups;
    Table<QCheckBox, ChoiceBinding> m_checkBoxes;
    Table<QGroupBox, ChoiceBinding> m_groupBoxes;
    Table<QTextEdit, QString*> m_textEdits;
    Table<QPlainTextEdit, QString*> m_plainTextEdits;
    Table<QLineEdit, QString*> m_lineEdits;
    Table<ColorButton, QColor*> m_colorButtons;
};

} // namespace VezEdaviv
