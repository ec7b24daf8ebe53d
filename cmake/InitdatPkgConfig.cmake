# pkg-config file for hosts built without CMake:
#   pkg-config --cflags --libs initdat        (initdat-qt6 for a Qt 6 build)
# Paths in it are relative to the file's own place, so the installed tree can
# be moved (a scratch prefix, or /usr in the Debian package).
set(_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH INITDAT_PC_PREFIX_FROM_PCDIR /${_pc_dir} /)
string(REGEX REPLACE "/$" "" INITDAT_PC_PREFIX_FROM_PCDIR "${INITDAT_PC_PREFIX_FROM_PCDIR}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/initdat.pc.in
  ${CMAKE_BINARY_DIR}/${INITDAT_PACKAGE_NAME}.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${INITDAT_PACKAGE_NAME}.pc DESTINATION ${_pc_dir} COMPONENT dev)
