# Tests of what the package ships beside the libraries.
add_test(NAME packaging_completion
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/completion-check.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:initdat>)
# The completion typed into an interactive bash on a terminal, with hostile
# page and file names. 77: "script" is missing; reported as skipped.
add_test(NAME packaging_completion_interactive
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/completion-interactive.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:initdat>)
set_tests_properties(packaging_completion_interactive PROPERTIES SKIP_RETURN_CODE 77)
# The page that cmake/InitdatManPage.cmake generates (with mandoc's lint when
# mandoc is installed).
add_test(NAME packaging_manpage
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/manpage-check.sh $<TARGET_FILE:initdat> ${CMAKE_BINARY_DIR}/man/initdat.1)
# The four Debian packages of cmake/InitdatDebian.cmake, and lintian's verdict
# on them when lintian is installed.
add_test(NAME packaging_deb
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb-check.sh ${CMAKE_BINARY_DIR} ${INITDAT_PACKAGE_NAME}
          ${INITDAT_QT_VERSION_MAJOR})
# 77: cpack or dpkg-deb is missing; the test says so and is reported as skipped.
set_tests_properties(packaging_deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
set_tests_properties(packaging_completion packaging_completion_interactive packaging_manpage
                     PROPERTIES TIMEOUT 300)
