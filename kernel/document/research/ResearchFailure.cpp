/*
 * Stores the message for the caller, or raises it through ERR, which must not return because error
 * is null then.
 */
#include "document/research/ResearchFailure.h"

#include "tools/Err.h"

void researchFail(QString* error, const QString& message)
{
    if (!error)
        ERR(message);
    *error = message;
}
