#pragma once

#include <QLoggingCategory>

// Debug lines of the voice recognisers (chains, step times):
// "ondivo.neuroRecog".
Q_DECLARE_LOGGING_CATEGORY(lcNeuroRecog)
