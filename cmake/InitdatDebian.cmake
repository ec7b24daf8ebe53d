# Debian packages, one per install component:
#   cpack -G DEB --config BUILD/CPackConfig.cmake
#
#   Qt 5                Qt 6                    holds
#   libprjservices1     libprjservices-qt6-1    libprjservices.so.1
#   libinitdatblk1      libinitdatblk-qt6-1     libinitdatblk.so.1
#   libinitdat-dev      libinitdat-qt6-dev      headers, CMake package, pkg-config
#                                               file, the unversioned .so links
#   initdat             initdat-qt6             initdat, its man page and completion
#
# Each runtime package is named after the SONAME of its library (Debian
# policy 8.1), so the Qt 5 and the Qt 6 libraries install side by side. The
# two -dev packages both hold /usr/include/initdat and the two tool packages
# both hold /usr/bin/initdat: each conflicts with its Qt 6 or Qt 5 twin.
# Binaries are stripped and carry no run path (the libraries are in the
# loader's own directory); every package has the copyright and changelog in
# /usr/share/doc/PACKAGE. The files only a package needs are installed only
# by a component install, never by a plain "cmake --install".
set(_libs_qt_dev qtbase5-dev)
set(_tool_twin initdat-qt6)
set(_dev_twin libinitdat-qt6-dev)
if(INITDAT_QT_SUFFIX)
  set(_libs_qt_dev qt6-base-dev)
  set(_tool_twin initdat)
  set(_dev_twin libinitdat-dev)
endif()
# "libprjservices" + "1", or "libprjservices-qt6" + "-1": a dash where the
# name ends in a digit.
set(_soname_sep "")
if(INITDAT_QT_SUFFIX MATCHES "[0-9]$")
  set(_soname_sep "-")
endif()
set(INITDAT_DEB_PRJSERVICES libprjservices${INITDAT_QT_SUFFIX}${_soname_sep}1)
set(INITDAT_DEB_INITDATBLK libinitdatblk${INITDAT_QT_SUFFIX}${_soname_sep}1)
set(INITDAT_DEB_DEV libinitdat${INITDAT_QT_SUFFIX}-dev)
set(INITDAT_DEB_TOOL ${INITDAT_PACKAGE_NAME})
set(_deb_version ${PROJECT_VERSION}-${INITDAT_DEBIAN_REVISION})
set(_maintainer "initdat developers <initdat-devel@lists.initdat.org>")

# Per package: copyright, changelog, and for the libraries their shlibs file
# and the ldconfig trigger.
set(_deb_dir ${CMAKE_BINARY_DIR}/debian)
add_custom_command(OUTPUT ${_deb_dir}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_deb_dir}
  COMMAND gzip -n -9 -c ${INITDAT_CHANGELOG} > ${_deb_dir}/changelog.Debian.gz
  DEPENDS ${INITDAT_CHANGELOG}
  COMMENT "Compressing the Debian changelog")
add_custom_target(initdat_deb_changelog ALL DEPENDS ${_deb_dir}/changelog.Debian.gz)
foreach(_comp prjservices initdatblk dev tool)
  string(TOUPPER ${_comp} _COMP)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${_deb_dir}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${INITDAT_DEB_${_COMP}} COMPONENT ${_comp} EXCLUDE_FROM_ALL)
endforeach()
foreach(_comp prjservices initdatblk)
  string(TOUPPER ${_comp} _COMP)
  file(MAKE_DIRECTORY ${_deb_dir}/${_comp})
  file(WRITE ${_deb_dir}/${_comp}/shlibs
    "lib${_comp}${INITDAT_QT_SUFFIX} 1 ${INITDAT_DEB_${_COMP}} (>= ${_deb_version})\n")
  set(CPACK_DEBIAN_${_COMP}_PACKAGE_CONTROL_EXTRA
    ${_deb_dir}/${_comp}/shlibs ${CMAKE_SOURCE_DIR}/packaging/triggers)
  # The cpack-time script below works out their dependencies.
  set(CPACK_DEBIAN_${_COMP}_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_INITDAT_${_COMP}_LIBRARY
    ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/lib${_comp}${INITDAT_QT_SUFFIX}.so.${PROJECT_VERSION})
endforeach()
# Lintian overrides, each with its reason: packaging/lintian-overrides.in
# for every package, packaging/lintian-overrides-dev.in for the -dev package.
file(READ ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides.in _overrides_all)
file(READ ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides-dev.in _overrides_dev)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides.in ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides-dev.in)
foreach(_comp prjservices initdatblk dev tool)
  string(TOUPPER ${_comp} _COMP)
  set(_pkg ${INITDAT_DEB_${_COMP}})
  set(_overrides "${_overrides_all}")
  if(_comp STREQUAL "dev")
    string(APPEND _overrides "${_overrides_dev}")
  endif()
  string(CONFIGURE "${_overrides}" _overrides @ONLY)
  file(CONFIGURE OUTPUT ${_deb_dir}/${_comp}/${_pkg} CONTENT "${_overrides}" @ONLY)
  install(FILES ${_deb_dir}/${_comp}/${_pkg}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${_comp} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL prjservices initdatblk dev tool)
set(CPACK_PACKAGE_NAME initdat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${INITDAT_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "The initdat developers")
set(CPACK_PACKAGE_CONTACT ${_maintainer})
set(CPACK_DEBIAN_PACKAGE_SOURCE initdat)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the package's own libraries here; their packages are
# named in the Depends below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/InitdatDebianDepends.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/InitdatDebianStage.cmake)

set(_built_with "Built with ${INITDAT_QT} ${INITDAT_QT_VERSION}.")
set(CPACK_DEBIAN_PRJSERVICES_PACKAGE_NAME ${INITDAT_DEB_PRJSERVICES})
set(CPACK_DEBIAN_PRJSERVICES_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PRJSERVICES_DESCRIPTION "project store library of initdat
The project services library of the initdat initial-data compiler: the
SQLite project store with its data pages and passwords, the global symbol
table and the PLC types. ${_built_with}")
set(CPACK_INITDAT_PRJSERVICES_DEPENDS "")

set(CPACK_DEBIAN_INITDATBLK_PACKAGE_NAME ${INITDAT_DEB_INITDATBLK})
set(CPACK_DEBIAN_INITDATBLK_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_INITDATBLK_DESCRIPTION "initial-data compiler library for PLC projects
Checks the initial-data pages of a PLC project, compiles them into one
block and decompiles such a block back into pages. ${_built_with}")
set(CPACK_INITDAT_INITDATBLK_DEPENDS "${INITDAT_DEB_PRJSERVICES} (>= ${_deb_version})")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${INITDAT_DEB_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "${INITDAT_DEB_INITDATBLK} (= ${_deb_version}), ${INITDAT_DEB_PRJSERVICES} (= ${_deb_version}), ${_libs_qt_dev}")
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "pkg-config, cmake")
set(CPACK_DEBIAN_DEV_PACKAGE_CONFLICTS ${_dev_twin})
set(CPACK_DEBIAN_DEV_DESCRIPTION "initial-data compiler library for PLC projects - development files
Headers, CMake package (find_package(${INITDAT_PACKAGE_NAME})) and pkg-config
file (${INITDAT_PACKAGE_NAME}) for building a host of the libinitdatblk and
libprjservices libraries. ${_built_with}")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${INITDAT_DEB_TOOL})
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS
  "${INITDAT_DEB_INITDATBLK} (>= ${_deb_version}), ${INITDAT_DEB_PRJSERVICES} (>= ${_deb_version})")
set(CPACK_DEBIAN_TOOL_PACKAGE_SUGGESTS bash-completion)
set(CPACK_DEBIAN_TOOL_PACKAGE_CONFLICTS ${_tool_twin})
set(CPACK_DEBIAN_TOOL_DESCRIPTION "initial-data compiler for PLC projects
Edits the initial-data pages and global symbols of a PLC project file,
compiles the pages into one block and decompiles such a block back into
pages; also dumps, maps, compares, exports and imports. With a man page and
bash completion. ${_built_with}")
include(CPack)
