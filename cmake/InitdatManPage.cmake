# initdat(1), generated at build time from the help texts of the built
# initdat (the main help and the help of every command it lists) and the
# hand-written sections in man/initdat.sections. Its date is the date of the
# release in packaging/changelog (INITDAT_RELEASE_DATE), so that every build
# of a release writes the same page.
set(_man_dir ${CMAKE_BINARY_DIR}/man)
set(INITDAT_MAN_PAGE ${_man_dir}/initdat.1)
add_custom_command(OUTPUT ${INITDAT_MAN_PAGE} ${INITDAT_MAN_PAGE}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_man_dir}
  COMMAND ${CMAKE_SOURCE_DIR}/man/gen-manpage.sh $<TARGET_FILE:initdat> ${PROJECT_VERSION} ${INITDAT_RELEASE_DATE}
          ${CMAKE_SOURCE_DIR}/man/initdat.sections ${INITDAT_MAN_PAGE}
  COMMAND gzip -n -9 -f -k ${INITDAT_MAN_PAGE}
  DEPENDS initdat ${CMAKE_SOURCE_DIR}/man/gen-manpage.sh ${CMAKE_SOURCE_DIR}/man/initdat.sections
          ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Generating the initdat(1) man page from the help texts"
  VERBATIM)
add_custom_target(initdat_man ALL DEPENDS ${INITDAT_MAN_PAGE})
install(FILES ${INITDAT_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
