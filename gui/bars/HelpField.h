#pragma once

#include "help/TipHelpField.h"

// The program's help icon: shows its help text as a tip; hidden while the
// text is empty.
class HelpField : public VezEdaviv::TipHelpField
{
    Q_OBJECT
public:
    explicit HelpField(QWidget* parent = nullptr, bool visible = true);
    ~HelpField() override;
};
