#pragma once

#include <QLoggingCategory>

// Debug lines of the voice recognisers (chains, step times), off unless
// enabled through the logging rules:
// "ondivo.neuroRecog".
Q_DECLARE_LOGGING_CATEGORY(lcNeuroRecog)
