// lispedit's own command numbers and the help contexts of its menus and items. The contexts are
// a contract with the help file: each topic of LISPHELP.HLP is numbered by the context it
// explains, and the status line picks its key set and hint by them.
#pragma once

#include <cstdint>

constexpr uint16_t cmAbout = 101;
constexpr uint16_t cmCheckBrackets = 102;
// Only a code for the progress message; never sent as a command.
constexpr uint16_t pmLoadingFile = 103;
constexpr uint16_t cmRunInterpreter = 104;
// Above 255, so it can never be disabled.
constexpr uint16_t cmShowClipboard = 1012;

// Submenus and the items of lispedit's own.
constexpr uint16_t hcFileMenu = 1000;
constexpr uint16_t hcEditMenu = 1001;
constexpr uint16_t hcClipboard = 1002;
constexpr uint16_t hcSearchMenu = 1003;
constexpr uint16_t hcFind = 1004;
constexpr uint16_t hcReplace = 1005;
constexpr uint16_t hcSearchAgain = 1006;
constexpr uint16_t hcToolsMenu = 1007;
constexpr uint16_t hcBrackets = 1008;
constexpr uint16_t hcWindowMenu = 1012;
constexpr uint16_t hcHelpMenu = 1013;
constexpr uint16_t hcAbout = 1014;
constexpr uint16_t hcRunInterpreter = 1015;

// File items.
constexpr uint16_t hcNew = 0xFF01;
constexpr uint16_t hcOpen = 0xFF02;
constexpr uint16_t hcSave = 0xFF03;
constexpr uint16_t hcSaveAs = 0xFF04;
constexpr uint16_t hcSaveAll = 0xFF05;
constexpr uint16_t hcChangeDir = 0xFF06;
constexpr uint16_t hcDosShell = 0xFF07;
constexpr uint16_t hcExit = 0xFF08;

// Editor items.
constexpr uint16_t hcUndo = 0xFF10;
constexpr uint16_t hcCut = 0xFF11;
constexpr uint16_t hcCopy = 0xFF12;
constexpr uint16_t hcPaste = 0xFF13;
constexpr uint16_t hcClear = 0xFF14;

// Window items.
constexpr uint16_t hcTile = 0xFF20;
constexpr uint16_t hcCascade = 0xFF21;
constexpr uint16_t hcCloseAll = 0xFF22;
constexpr uint16_t hcResize = 0xFF23;
constexpr uint16_t hcZoom = 0xFF24;
constexpr uint16_t hcNext = 0xFF25;
constexpr uint16_t hcPrev = 0xFF26;
constexpr uint16_t hcClose = 0xFF27;
