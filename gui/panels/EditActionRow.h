#pragma once

class EditManager;
class QHBoxLayout;
class QWidget;

namespace VezEdaviv {
class ActionToolButton;
}

// The edit row the action panels of the selection page share: delete, a
// fixed gap, cut, copy and paste, then stretch.
struct EditActionRow
{
    QHBoxLayout* layout = nullptr;
    VezEdaviv::ActionToolButton* buDel = nullptr;
    VezEdaviv::ActionToolButton* buCut = nullptr;
    VezEdaviv::ActionToolButton* buCopy = nullptr;
    VezEdaviv::ActionToolButton* buPaste = nullptr;

    // Makes the row's layout ("horizontalLayout") and its buttons (buDel,
    // buCut, buCopy, buPaste) children of form; the caller places layout.
    void setupUi(QWidget* form);
    // The buttons run the edit manager's delete and clipboard actions.
    void setActions(EditManager* edit);
};
