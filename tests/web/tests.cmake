# The HTML map under the web's validators (html-validate, the Nu HTML
# checker), axe-core and a keyboard test in headless Chromium. 77: node, npm,
# java or chromium is missing; reported as skipped.
add_test(NAME web_htmlmap
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check.sh ${CMAKE_SOURCE_DIR} $<TARGET_FILE:initdat>
          ${CMAKE_BINARY_DIR}/web-checks)
set_tests_properties(web_htmlmap PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
