#pragma once

#include "drawobj/DrawObjFactory.h"

// The maker of each built kind, by type code; null for a kind not built.
DrawObjMaker builtDrawObjMaker(int type);
