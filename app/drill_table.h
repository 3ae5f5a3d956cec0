#pragma once
#include "ui/main/drill_entry.h"

// The drills of the main menu, in menu order, with the windows that run them.
DrillTable MakeDrillTable();
