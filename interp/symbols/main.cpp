// The norvo program.
#include "symbols/toplevel.h"

int main(int argc, char** argv) { return norvo_main(argc, argv); }
