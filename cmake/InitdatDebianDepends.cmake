# Read by cpack (CPACK_PROJECT_CONFIG_FILE), after the build: the Depends of
# the two runtime library packages. dpkg-shlibdeps is not run on them in the
# package (CPACK_DEBIAN_<COMPONENT>_PACKAGE_SHLIBDEPS OFF): CPack then adds a
# postinst and postrm that call ldconfig, where the packages use dpkg's
# ldconfig trigger. It is run here on the built libraries instead; the
# packages' own libraries have no package yet and are named by hand
# (CPACK_INITDAT_<COMPONENT>_DEPENDS).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(_shlibdeps dpkg-shlibdeps)
if(NOT _shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps is needed for the Debian packages (Debian package dpkg-dev)")
endif()
# dpkg-shlibdeps wants to run at the top of a source tree.
set(_work ${CPACK_PACKAGE_DIRECTORY}/_initdat_shlibdeps)
file(REMOVE_RECURSE ${_work})
file(WRITE ${_work}/debian/control "")
foreach(_comp PRJSERVICES INITDATBLK)
  get_filename_component(_libdir ${CPACK_INITDAT_${_comp}_LIBRARY} DIRECTORY)
  execute_process(COMMAND ${_shlibdeps} -l${_libdir} --ignore-missing-info -O ${CPACK_INITDAT_${_comp}_LIBRARY}
    WORKING_DIRECTORY ${_work}
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0 OR NOT _out MATCHES "shlibs:Depends=([^\n]+)")
    file(REMOVE_RECURSE ${_work})
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${CPACK_INITDAT_${_comp}_LIBRARY}: ${_err}")
  endif()
  set(_depends ${CMAKE_MATCH_1})
  if(CPACK_INITDAT_${_comp}_DEPENDS)
    set(_depends "${CPACK_INITDAT_${_comp}_DEPENDS}, ${_depends}")
  endif()
  set(CPACK_DEBIAN_${_comp}_PACKAGE_DEPENDS "${_depends}")
endforeach()
file(REMOVE_RECURSE ${_work})
