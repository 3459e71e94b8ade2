#pragma once

#include <QString>

// How the research readers report unusable data: with an error text they
// store the message there and let the caller decide (the interactive loading
// by name shows it); without one the problem is fatal, as the batch actions
// expect.
void researchFail(QString* error, const QString& message);
