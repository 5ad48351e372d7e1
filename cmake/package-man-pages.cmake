# CPack runs this on the staged files before it makes the packages (the
# package preset's CPACK_PRE_BUILD_SCRIPTS): a manual page of a Debian package
# is compressed with gzip -9n, as Debian's policy asks; a plain cmake --install
# keeps it as it is.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.[1-9]")
list(FILTER pages INCLUDE REGEX "/share/man/man[1-9]/[^/]+$")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${page} failed")
  endif()
endforeach()
