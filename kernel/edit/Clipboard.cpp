#include "edit/Clipboard.h"

Clipboard::Clipboard(QPointer<Clipboard>* owner)
    : QObject(nullptr)
{
    if (owner)
        *owner = this;
}

Clipboard::~Clipboard() = default;
