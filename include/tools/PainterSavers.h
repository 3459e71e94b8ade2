#pragma once

// The painter state guards live with the toolkit, which both deliverables share.
#include "paint/PainterSavers.h"
