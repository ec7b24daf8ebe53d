# Installed names that depend on the Qt of the build, and the files beside the
# libraries and the host: pkg-config file, man page, bash completion, and the
# Debian packages that hold them.

# Qt 6 libraries get their own names (libinitdatblk-qt6.so.1,
# libprjservices-qt6.so.1), so that they install beside the Qt 5 ones.
if(INITDAT_QT_SUFFIX)
  set_target_properties(prjservices PROPERTIES OUTPUT_NAME prjservices${INITDAT_QT_SUFFIX})
  set_target_properties(initdatblk PROPERTIES OUTPUT_NAME initdatblk${INITDAT_QT_SUFFIX})
endif()

include(${CMAKE_SOURCE_DIR}/cmake/InitdatRelease.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/InitdatPkgConfig.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/InitdatManPage.cmake)
install(FILES ${CMAKE_SOURCE_DIR}/completion/initdat
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT tool)
include(${CMAKE_SOURCE_DIR}/cmake/InitdatDebian.cmake)
