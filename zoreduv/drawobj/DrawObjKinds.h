#pragma once

#include "drawobj/DrawObjFactory.h"

// The maker of each kind, by type code; null for a code outside the kinds.
DrawObjMaker builtDrawObjMaker(int type);
