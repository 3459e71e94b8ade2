#pragma once

#include "settings/GuiState.h"

// The older name of the GUI object's state record.
using GuiConfig = GuiState;
