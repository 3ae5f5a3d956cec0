#pragma once
#include "ui/main/drill_entry.h"

// The drills of the main menu, in menu order, with the windows that run them. A new drill is
// its folder under drills/ and one row here.
DrillTable MakeDrillTable();
