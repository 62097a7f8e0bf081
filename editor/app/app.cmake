# lispedit: the application library and program, its help file compiled at build time from the
# Russian sources, its tests, and what make install puts in place.
include(GNUInstallDirs)

set(APP_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(lispedit_app STATIC
  ${APP_DIR}/bracket_checker.cpp
  ${APP_DIR}/clock_view.cpp
  ${APP_DIR}/command_line.cpp
  ${APP_DIR}/help_lookup.cpp
  ${APP_DIR}/interpreter_run.cpp
  ${APP_DIR}/lisp_app.cpp
  ${APP_DIR}/lisp_edit_window.cpp
  ${APP_DIR}/lisp_menus.cpp
  ${APP_DIR}/progress_message.cpp
  ${APP_DIR}/templates.cpp
)
target_include_directories(lispedit_app PUBLIC ${PROJECT_SOURCE_DIR}/editor)
target_link_libraries(lispedit_app PUBLIC editor_framework)
target_compile_options(lispedit_app PRIVATE ${NORVO_WARNINGS})

# Beside norvo and the help file in the build tree, so that both are found there as after an
# installation.
add_executable(lispedit ${APP_DIR}/main.cpp)
target_link_libraries(lispedit PRIVATE lispedit_app)
target_compile_options(lispedit PRIVATE ${NORVO_WARNINGS})
target_compile_definitions(lispedit PRIVATE
                           LISPEDIT_DATA_DIR="${CMAKE_INSTALL_FULLDATADIR}/lispedit")
set_target_properties(lispedit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

set(LISP_HELP_SOURCES ${APP_DIR}/help/menus.hlp ${APP_DIR}/help/intro.hlp
    ${APP_DIR}/help/builtins.hlp)
set(LISP_HELP ${PROJECT_BINARY_DIR}/LISPHELP.HLP)
compile_help_file(lisp_help ${LISP_HELP} ${LISP_HELP_SOURCES})
add_dependencies(lispedit lisp_help)

install(TARGETS lispedit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${LISP_HELP} DESTINATION ${CMAKE_INSTALL_DATADIR}/lispedit)
install(FILES ${PROJECT_SOURCE_DIR}/doc/lispedit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(APP_TESTS ${PROJECT_SOURCE_DIR}/tests/editor/app)
add_executable(lispedit_app_tests
  ${APP_TESTS}/bracket_checker_test.cpp
  ${APP_TESTS}/templates_test.cpp
  ${APP_TESTS}/lisp_app_fixture.cpp
  ${APP_TESTS}/lisp_app_test.cpp
  ${APP_TESTS}/lisp_windows_test.cpp
  ${APP_TESTS}/lisp_tools_test.cpp
  ${APP_TESTS}/lisp_dialogs_test.cpp
  ${APP_TESTS}/lisp_fuzz_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/editor/framework/golden.cpp
)
target_link_libraries(lispedit_app_tests PRIVATE lispedit_app GTest::gtest GTest::gtest_main)
target_include_directories(lispedit_app_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/editor/framework)
target_compile_options(lispedit_app_tests PRIVATE ${NORVO_WARNINGS})
target_compile_definitions(lispedit_app_tests PRIVATE GOLDEN_DIR="${APP_TESTS}/golden"
                           LISP_HELP_FILE="${LISP_HELP}" NORVO_PROGRAM="$<TARGET_FILE:norvo>")
add_dependencies(lispedit_app_tests lisp_help norvo)
add_test(NAME lispedit_app_tests COMMAND lispedit_app_tests)

# Every example of the help texts, run through norvo.
add_test(NAME lispedit_help_examples
         COMMAND ${Python3_EXECUTABLE} ${APP_TESTS}/help_examples_test.py
                 --norvo $<TARGET_FILE:norvo> ${LISP_HELP_SOURCES})

# GCC 12 reports std::string concatenation as an overlapping memcpy at -O2 (a known false
# positive of -Wrestrict), as in the framework library.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(lispedit_app PRIVATE -Wno-restrict)
endif()

# lispedit in tmux under three terminal types, with the norvo of the build beside it.
add_test(NAME lispedit_terminal
         COMMAND ${Python3_EXECUTABLE} ${APP_TESTS}/lispedit_test.py --lispedit $<TARGET_FILE:lispedit>)

# make install of lispedit into a temporary DESTDIR, and the .deb.
add_test(NAME lispedit_install
         COMMAND ${Python3_EXECUTABLE} ${APP_TESTS}/install_test.py
                 --source ${PROJECT_SOURCE_DIR} --build ${PROJECT_BINARY_DIR})
