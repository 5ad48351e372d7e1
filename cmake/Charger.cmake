# Shared build helpers.

option(CHARGER_WERROR "Treat warnings as errors" ON)

function(charger_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${CHARGER_WERROR}>:-Werror>)
endfunction()

# charger_platform_library(<target> <folder> SOURCES ... [LINK ...])
# A host stand-in for one Android platform library lib<name>, built from
# platform/lib<name>/ with its headers in platform/lib<name>/include/.
function(charger_platform_library target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND lib${name}/)
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/lib${name}/include>)
  charger_warnings(${target})
  if(ARG_LINK)
    target_link_libraries(${target} PUBLIC ${ARG_LINK})
  endif()
endfunction()
