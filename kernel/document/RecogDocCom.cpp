/*
 * Defines construction and destruction of a signal-only object without state.
 */
#include "document/RecogDocCom.h"

RecogDocCom::RecogDocCom()
    : QObject(nullptr)
{
}

RecogDocCom::~RecogDocCom() = default;
