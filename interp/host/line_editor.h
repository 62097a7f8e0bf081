// The line editor of the terminal: a line is edited until Enter, then delivered byte by byte.
#pragma once

int line_editor_get_char();  // the next byte of the edited line, 0..255, or -1 at end of input
void line_editor_reset();    // drops what is left of a delivered line
