/*
 * Defines the logging category with debug lines off by default.
 */
#include "neural/NeuroRecogLog.h"

Q_LOGGING_CATEGORY(lcNeuroRecog, "ondivo.neuroRecog", QtInfoMsg)
