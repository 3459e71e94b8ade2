#pragma once

#include <QScrollArea>

// The scroll area around a work page of the assistant: as wide as the page
// wants plus the vertical scroll bar, so that the bar never covers controls.
class TabScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit TabScrollArea(QWidget* parent = nullptr);
    ~TabScrollArea() override;

    QSize sizeHint() const override;
};
