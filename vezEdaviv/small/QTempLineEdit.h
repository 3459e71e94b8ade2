#pragma once

#include <QLineEdit>

namespace VezEdaviv {

// Line edit for a short-lived edit in place (a name typed over a view). The
// owner connects the application's focusChanged to onFocusChanged while the
// edit is open; losing the focus reports focusLost once with the reason: 4
// when the focus went to the OK button of a dialog button box, 8 for its
// Cancel button, 0 otherwise. Escape reports escapePressed().
class QTempLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    enum FocusLostReason { LostOther = 0, LostToOk = 4, LostToCancel = 8 };

    explicit QTempLineEdit(QWidget* parent = nullptr);

signals:
    void focusLost(int reason);
    void escapePressed();

public slots:
    void onFocusChanged(QWidget* old, QWidget* now);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace VezEdaviv
