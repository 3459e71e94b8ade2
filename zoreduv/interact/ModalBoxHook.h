#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// One modal box the graphic-object editing asks while a drag ends: a question
// (shown through VezEdaviv::msgBoxHelper) or a warning (QMessageBox::warning).
struct ModalBoxRequest
{
    enum Kind { Question, Warning };
    Kind kind = Question;
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers a modal box in place of the user: returns the standard button that
// closed it. Hosts and tests install one so that no box blocks them.
using ModalBoxHook = std::function<int(const ModalBoxRequest&)>;
