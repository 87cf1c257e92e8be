// The documented algorithms taken step by step, sharing no work between the steps: the
// references that the fast paths are checked (tests) and timed (benchmarks) against.
#pragma once

#include "iso/iso_grid.h"

// Extraction through the documented operations: allocateCells (which counts the cut cells with
// isCut), then a second walk over every cell that calls isCut and fillCell. Returns 1.
int literalExtract(dvIsoGrid& iso);
