# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian
# packages: the libraries and initdat lose their run path. It points from
# bin/ to the library directory, which in /usr is the loader's own
# directory, and Debian allows a run path only to a package's private
# libraries.
file(GLOB_RECURSE _staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(_file IN LISTS _staged)
  if(IS_SYMLINK ${_file} OR NOT _file MATCHES "/usr/(bin/initdat|lib/.*\\.so\\.[0-9.]+)$")
    continue()
  endif()
  file(RPATH_REMOVE FILE ${_file})
endforeach()
