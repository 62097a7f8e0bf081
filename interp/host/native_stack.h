// The bounds of the native stack of the main thread, as the host lays it out.
#pragma once

#include <cstddef>

// The lowest address the stack may grow down to and the address just above its top, which
// lies above the program's arguments, environment and auxiliary vector: the stack limit is
// charged for those too. False when the host cannot say.
bool host_stack_bounds(char** lowest, char** top);
