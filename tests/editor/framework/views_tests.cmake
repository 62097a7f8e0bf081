# The view layer's tests: golden screens of views drawn headless, events sent to the view tree.
add_executable(framework_view_tests
  golden.cpp
  app_test.cpp
  menu_test.cpp
  dialog_test.cpp
  controls_test.cpp
  file_dialog_test.cpp
  storm_test.cpp
)
target_link_libraries(framework_view_tests PRIVATE editor_framework GTest::gtest GTest::gtest_main)
target_compile_options(framework_view_tests PRIVATE ${NORVO_WARNINGS})
target_compile_definitions(framework_view_tests PRIVATE
                           GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden")
add_test(NAME framework_view_tests COMMAND framework_view_tests)

# The demo program end to end in tmux, under three terminal types.
add_test(NAME framework_demo
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/demo_test.py
                 --demo $<TARGET_FILE:framework_demo>)
