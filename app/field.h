// The scene's scalar field: (x - h)^2 + (y - h)^2 - 0.5 (z - h)^2 with h = n / 2.
#pragma once

#include "iso/grid.h"

// Fills every sample of the grid in place; returns 1.
int fillField(dvGrid& grid);
