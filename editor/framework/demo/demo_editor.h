// The demo's editor and help: files given after "-e" open in editor windows (with the
// standard editor dialogs and a hidden clipboard window), and F1 opens the demo's help file in
// the help window.
#pragma once

#include <string>

class TDesktop;
class TWindow;

// Installs the editor's dialog routine and the clipboard (a hidden editor window).
void installDemoEditor(TDesktop* desktop);
// An editor window on `fileName` (empty: untitled), or nullptr when the file cannot be read.
TWindow* openDemoEditor(TDesktop* desktop, const std::string& fileName, int number);
// The help window at `context`, from the help file built with the demo.
void showDemoHelp(unsigned short context);
