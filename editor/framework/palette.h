// The one colour table of the framework: every attribute byte a view draws comes from here.
//
// Entries are numbered from 1. Views outside windows (desktop, menus, status line) use the
// application entries directly. A window maps the window roles (or, for a dialog, the dialog
// roles) of the views inside it onto its block of entries, chosen by its palette kind, so that
// one control looks right in a grey dialog and in a blue one.
#pragma once

#include <array>
#include <cstdint>

// Application entries.
enum : uint8_t {
  cpBackground = 1,
  cpMenuNormal = 2,
  cpMenuDisabled = 3,
  cpMenuShortcut = 4,
  cpMenuSelected = 5,
  cpMenuSelectedDisabled = 6,
  cpMenuSelectedShortcut = 7,
};

// Roles inside a window (entries relative to the window's block of 8).
enum : uint8_t {
  cwFramePassive = 1,
  cwFrameActive = 2,
  cwFrameIcon = 3,
  cwScrollBarPage = 4,
  cwScrollBarControls = 5,
  cwScrollerNormal = 6,
  cwScrollerSelected = 7,
  cwReserved = 8,
};

// Roles inside a dialog (entries relative to the dialog's block of 32). The first five are the
// window roles, so frames and scroll bars draw the same way in both.
enum : uint8_t {
  cdFramePassive = 1,
  cdFrameActive = 2,
  cdFrameIcon = 3,
  cdScrollBarPage = 4,
  cdScrollBarControls = 5,
  cdStaticText = 6,
  cdLabelNormal = 7,
  cdLabelSelected = 8,
  cdLabelShortcut = 9,
  cdButtonNormal = 10,
  cdButtonDefault = 11,
  cdButtonSelected = 12,
  cdButtonDisabled = 13,
  cdButtonShortcut = 14,
  cdButtonShadow = 15,
  cdClusterNormal = 16,
  cdClusterSelected = 17,
  cdClusterShortcut = 18,
  cdInputNormal = 19,
  cdInputSelected = 20,
  cdInputArrow = 21,
  cdHistoryButton = 22,
  cdHistorySides = 23,
  cdHistoryScrollBarPage = 24,
  cdHistoryScrollBarControls = 25,
  cdListNormal = 26,
  cdListFocused = 27,
  cdListSelected = 28,
  cdListDivider = 29,
  cdInfoPane = 30,
  cdClusterDisabled = 31,
};

// Palette kinds of windows and dialogs: where their block of entries starts.
enum TPaletteKind : uint8_t {
  wpBlueWindow = 8,
  wpCyanWindow = 16,
  wpGrayWindow = 24,
  dpGrayDialog = 32,
  dpBlueDialog = 64,
  dpCyanDialog = 96,
  wpHelpWindow = 128,  // frame, scroll bars, text, cross-reference, selected cross-reference
};

constexpr int kPaletteSize = 135;
using TPalette = std::array<uint8_t, kPaletteSize + 1>;  // index 0 is unused

// The colour palette of an application: 135 entries, the help window's last.
const TPalette& colorPalette();

// Cells under a shadow keep their character and take this attribute (dark grey on black).
constexpr uint8_t kShadowAttr = 0x08;
