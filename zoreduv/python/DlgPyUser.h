#pragma once

#include "plugins/RororizideraInterface.h"
#include "zoreduv_global.h"

#include <QDialog>
#include <QMap>
#include <QPointer>
#include <QSize>

class QButtonGroup;
class QDialogButtonBox;
class QLabel;
class QTimer;

// A modal dialog that a script describes with a dictionary (caption, root
// element "content", help text or help file, time limit). The elements are
// laid out in character units of the dialog's font; at OK the entered values
// go back into the element dictionaries. The description is borrowed: the
// calling module function keeps it alive while the dialog exists.
//
// The widgets of the elements are found again through a map of this dialog:
// the integers the dialog writes into "hwnd" and "hwndList" are only its keys,
// so a script that changes them can reach no other memory.
class ZOREDUV_EXPORT DlgPyUser : public QDialog
{
    Q_OBJECT

public:
    DlgPyUser(QWidget* parent, PyObject* description);
    ~DlgPyUser() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Writes the values of an element and its children back; false when a
    // range check failed (the dialog then stays open).
    bool CheckControls(PyObject* element);

    // The widget behind a key of "hwnd" or "hwndList"; null when none.
    QWidget* widgetForKey(qint64 key) const { return m_widgets.value(key).data(); }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    QTimer* timer() const { return m_timer; }

public slots:
    void accept() override;
    virtual void helpRequest();
    void on_timer();

private:
    QSize layoutElement(PyObject* element, QWidget* parent, int x, int y);
    QSize layoutBox(PyObject* element, QWidget* parent, int x, int y, bool horizontal);
    QSize layoutRadio(PyObject* element, QWidget* parent, int x, int y, bool join);
    qint64 addWidget(QWidget* widget);
    void writeKey(PyObject* element, qint64 key);
    int textWidth(const QString& text) const;
    QString helpFile() const;
    void stopTimer();

    PyObject* m_description = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QTimer* m_timer = nullptr;
    bool m_mouseMoved = false;
    bool m_filtering = false;

    QMap<qint64, QPointer<QWidget>> m_widgets;
    qint64 m_nextKey = 1;

    // Layout measures of this dialog.
    int m_cw = 0;
    int m_ch = 0;
    int m_lh = 0;
    QLabel* m_lastLabel = nullptr;
    QButtonGroup* m_currentGroup = nullptr;
    QWidget* m_focus = nullptr;
};
