# The Debian package of both programs, built by `make deb` (cpack -G DEB in the build
# directory): norvo, lispedit, the help file and both manual pages under /usr, with the
# libraries they need found by dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvo)
set(CPACK_PACKAGE_VERSION 2.0.0)
set(CPACK_PACKAGE_VENDOR "команда norvo")
set(CPACK_PACKAGE_CONTACT "команда norvo <norvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Lisp interpreter norvo and lispedit, a text-mode editor for Lisp files that runs it")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "norvo is an interactive interpreter of an object-oriented Lisp dialect.\n lispedit is a full-screen editor for Lisp files with a Russian interface: it checks\n brackets, inserts templates, shows help on every built-in and runs norvo on the file.")
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
