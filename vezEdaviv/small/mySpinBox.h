#pragma once

#include <QSpinBox>

namespace VezEdaviv {

// Spin box whose text selection can be cleared from a signal.
class mySpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit mySpinBox(QWidget* parent = nullptr);

public slots:
    void deselectText();
};

} // namespace VezEdaviv
