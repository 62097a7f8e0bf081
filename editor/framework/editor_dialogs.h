// The standard dialog routine of the editor: every question and report of the editor with its
// texts, the find and replace dialogs, the save-as file dialog, and the replace prompt placed
// where it cannot cover the occurrence. An application installs it as TEditor::editorDialog.
#pragma once

#include <cstdint>

#include "geometry.h"

class TDialog;
struct TFindDialogRec;
struct TReplaceDialogRec;

uint16_t stdEditorDialog(int kind, void* info);

// The dialogs themselves, filled from a record, for callers and tests that run them.
TDialog* makeFindDialog(const TFindDialogRec& rec);
TDialog* makeReplaceDialog(const TReplaceDialogRec& rec);

// Where the replace prompt goes on a desktop of `desktopSize`, for a cursor at `cursor`
// (desktop coordinates): at the top (top line 1), centred; lower down, ending two lines above
// the desktop's bottom, when the cursor is on the box's lines or the line just below them. On a
// desktop so small that the lower place covers the cursor too, right under or over its line.
TRect replacePromptBounds(TPoint desktopSize, TPoint cursor);
