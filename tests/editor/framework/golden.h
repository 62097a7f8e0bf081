// Golden screens for the view tests: a region of a cell grid as rows of text and rows of
// attribute bytes, compared with a readable file under golden/ (UPDATE_GOLDEN=1 rewrites it).
#pragma once

#include <string>

#include "cell_grid.h"
#include "geometry.h"

// The text rows then the attribute rows of `region`, each between "|" marks.
std::string dumpScreen(const TCellGrid& grid, TRect region);
std::string dumpScreen(const TCellGrid& grid);

// Empty when the dump matches golden/<name>.txt; otherwise a description of the first
// difference (and, with UPDATE_GOLDEN set, the file is written instead).
std::string compareGolden(const std::string& name, const std::string& dump);

// The text of one row of a region, without the attribute part (for quick checks).
std::string rowText(const TCellGrid& grid, int y, int x = 0, int w = -1);
