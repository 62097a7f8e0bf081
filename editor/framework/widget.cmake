# The editor widget and the help system: their sources in the framework library, the help
# compiler (a host program run at build time), their tests and the help reader's fuzz target.

target_sources(editor_framework PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/code_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/undo_history.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_compiler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_viewer.cpp
)

add_executable(help_compiler ${CMAKE_CURRENT_LIST_DIR}/help_compiler_main.cpp)
target_link_libraries(help_compiler PRIVATE editor_framework)
target_compile_options(help_compiler PRIVATE ${NORVO_WARNINGS})

# compile_help_file(TARGET OUTPUT SOURCE...): a target, built by default, that compiles the
# help sources into the help file OUTPUT whenever one of them changes.
function(compile_help_file target output)
  add_custom_command(OUTPUT ${output}
                     COMMAND help_compiler -o ${output} ${ARGN}
                     DEPENDS help_compiler ${ARGN}
                     COMMENT "Compiling the help file ${output}")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

find_package(GTest REQUIRED)
set(WIDGET_TESTS ${PROJECT_SOURCE_DIR}/tests/editor/framework)
add_executable(editor_widget_tests
  ${WIDGET_TESTS}/code_page_test.cpp
  ${WIDGET_TESTS}/text_buffer_test.cpp
  ${WIDGET_TESTS}/undo_history_test.cpp
  ${WIDGET_TESTS}/text_search_test.cpp
  ${WIDGET_TESTS}/text_file_test.cpp
  ${WIDGET_TESTS}/help_file_test.cpp
  ${WIDGET_TESTS}/help_compiler_test.cpp
  ${WIDGET_TESTS}/editor_core_test.cpp
  ${WIDGET_TESTS}/editor_view_test.cpp
  ${WIDGET_TESTS}/help_viewer_test.cpp
  ${WIDGET_TESTS}/golden.cpp
)
target_link_libraries(editor_widget_tests PRIVATE editor_framework GTest::gtest GTest::gtest_main)
target_compile_options(editor_widget_tests PRIVATE ${NORVO_WARNINGS})
add_test(NAME editor_widget_tests COMMAND editor_widget_tests)

# The compiler runs at build time: a sample help file from its source, read back by the tests.
set(SAMPLE_HELP ${CMAKE_CURRENT_BINARY_DIR}/sample.hlp)
compile_help_file(sample_help ${SAMPLE_HELP} ${WIDGET_TESTS}/sample_help.txt)
add_dependencies(editor_widget_tests sample_help)
target_compile_definitions(editor_widget_tests PRIVATE SAMPLE_HELP_FILE="${SAMPLE_HELP}"
                           GOLDEN_DIR="${WIDGET_TESTS}/golden")

if(NORVO_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(help_file_fuzz ${PROJECT_SOURCE_DIR}/tests/fuzz/help_file_fuzz.cpp)
  target_link_libraries(help_file_fuzz PRIVATE editor_framework)
  target_compile_options(help_file_fuzz PRIVATE ${NORVO_WARNINGS} -fsanitize=fuzzer)
  target_link_options(help_file_fuzz PRIVATE -fsanitize=fuzzer)
endif()

# GCC 12 reports std::string concatenation as an overlapping memcpy at -O2 (a known false
# positive of -Wrestrict); the warning is off for the framework library only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(editor_framework PRIVATE -Wno-restrict)
endif()

# The editor's figures (bench/run_editor runs it).
add_executable(editor_bench ${PROJECT_SOURCE_DIR}/bench/editor/editor_bench.cpp)
target_link_libraries(editor_bench PRIVATE editor_framework)
target_compile_options(editor_bench PRIVATE ${NORVO_WARNINGS})

# The demo program's editor windows and its help file, compiled at build time.
set(DEMO_HELP ${CMAKE_CURRENT_BINARY_DIR}/DEMO.HLP)
compile_help_file(demo_help ${DEMO_HELP} ${CMAKE_CURRENT_LIST_DIR}/demo/demo_help.txt)
target_sources(framework_demo PRIVATE ${CMAKE_CURRENT_LIST_DIR}/demo/demo_editor.cpp)
target_compile_definitions(framework_demo PRIVATE DEMO_HELP_FILE="${DEMO_HELP}")
add_dependencies(framework_demo demo_help)

# The editor and the help window through the demo program, in tmux under three terminal types.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME editor_demo
         COMMAND ${Python3_EXECUTABLE} ${WIDGET_TESTS}/editor_demo_test.py
                 --demo $<TARGET_FILE:framework_demo>)
