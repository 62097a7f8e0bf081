// The demo's editor windows and help window.
#include "demo_editor.h"

#include "desktop.h"
#include "editor.h"
#include "editor_dialogs.h"
#include "help_viewer.h"
#include "program.h"

// Routes the editors' dialogs through stdEditorDialog and puts editor windows on a desktop. The
// clipboard window is hidden before it is inserted, and a file window goes in only if validView
// returns it; otherwise the caller gets null.
void installDemoEditor(TDesktop* desktop) {
  TEditor::editorDialog = stdEditorDialog;
  auto* clip = new TEditWindow(desktop->getExtent(), "", wnNoNumber);
  clip->hide();
  desktop->insert(clip);
  TEditor::setClipboard(clip->editor);
}

TWindow* openDemoEditor(TDesktop* desktop, const std::string& fileName, int number) {
  TRect r = desktop->getExtent();
  auto* w =
      static_cast<TWindow*>(TProgram::application->validView(new TEditWindow(r, fileName, number)));
  if (w) desktop->insert(w);
  return w;
}

void showDemoHelp(unsigned short context) { showHelp(DEMO_HELP_FILE, "DEMO.HLP", context); }
