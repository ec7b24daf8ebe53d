# The SARIF logs of check and compile against the published SARIF 2.1.0
# schema and the SARIF multitool's rules, and the GitLab code quality
# reports against their required keys. 77: node/npm or python3-jsonschema
# is missing; reported as skipped.
add_test(NAME reports_schema
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/report-check.sh $<TARGET_FILE:initdat>
          ${CMAKE_BINARY_DIR}/reports-node)
set_tests_properties(reports_schema PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
