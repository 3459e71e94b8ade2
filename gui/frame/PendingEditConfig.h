#pragma once

#include "edit/EditManagConfig.h"

// The note-input settings while the edit manager is not built yet: read from
// and written to its settings group ("gui/editManager", sub-group "config")
// directly. The edit manager takes these over once it exists.
EditManagConfig pendingEditConfig();
void setPendingEditConfig(const EditManagConfig& config);
