# The view layer of the framework: views, groups, windows, desktop, the application and its event
# loop, menus, status line, dialogs and controls, message boxes and the file dialogs.
target_sources(editor_framework PRIVATE
  framework/command_set.h
  framework/desktop.cpp
  framework/event_source.cpp
  framework/group.cpp
  framework/menu.cpp
  framework/menu_view.cpp
  framework/palette.cpp
  framework/program.cpp
  framework/scroll_bar.cpp
  framework/shell.cpp
  framework/status_line.cpp
  framework/text.cpp
  framework/view.cpp
  framework/window.cpp
)
