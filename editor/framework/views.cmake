# The view layer of the framework: views, groups, windows, desktop, the application and its event
# loop, menus, status line, dialogs and controls, message boxes and the file dialogs.
target_sources(editor_framework PRIVATE
  framework/button.cpp
  framework/chdir_dialog.cpp
  framework/cluster.cpp
  framework/desktop.cpp
  framework/dialog.cpp
  framework/event_source.cpp
  framework/file_dialog.cpp
  framework/file_list.cpp
  framework/group.cpp
  framework/history.cpp
  framework/hot_key.cpp
  framework/input_line.cpp
  framework/label.cpp
  framework/list_viewer.cpp
  framework/menu.cpp
  framework/message_box.cpp
  framework/menu_view.cpp
  framework/palette.cpp
  framework/program.cpp
  framework/scroll_bar.cpp
  framework/scroller.cpp
  framework/shell.cpp
  framework/static_text.cpp
  framework/status_line.cpp
  framework/terminal_source.cpp
  framework/text.cpp
  framework/view.cpp
  framework/window.cpp
)

# The demo program: every piece of the framework at work (built and tested, not installed).
add_executable(framework_demo framework/demo/demo_main.cpp framework/demo/demo_app.cpp)
target_link_libraries(framework_demo PRIVATE editor_framework)
target_compile_options(framework_demo PRIVATE ${NORVO_WARNINGS})

# The view layer's benchmark (bench/framework): prints the redraw and key-to-screen times.
add_executable(framework_view_bench ${PROJECT_SOURCE_DIR}/bench/framework/view_redraw_bench.cpp)
target_link_libraries(framework_view_bench PRIVATE editor_framework)
target_compile_options(framework_view_bench PRIVATE ${NORVO_WARNINGS})
