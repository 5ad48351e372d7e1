# Installs the build tree into a scratch prefix, then builds and runs the
# README's program exactly as the README shows: a CMake project that finds the
# library with find_package, and a compiler line with the flags pkg-config
# gives. Neither gets LD_LIBRARY_PATH or a linker flag of its own. A second
# program, built both ways, uses the public header's bounded functions.
# Then the installed chargerctl runs from the prefix, beside its man page and
# bash completion.
# A cross build passes its TOOLCHAIN_FILE and its EMULATOR ("|" between the
# items), which starts the programs built.
file(REMOVE_RECURSE ${WORK_DIR})
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(toolchain "")
if(TOOLCHAIN_FILE)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
endif()
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

function(expect_output what pattern)
  if(NOT run_output MATCHES "${pattern}")
    message(FATAL_ERROR "unexpected ${what} output: ${run_output}")
  endif()
endfunction()

# The README shows app.c, and the project lines of consumer/CMakeLists.txt.
file(READ ${README} readme)
file(READ ${CONSUMER_DIR}/app.c app_source)
file(READ ${CONSUMER_DIR}/CMakeLists.txt consumer_project)
string(FIND "${readme}" "```c\n${app_source}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not show ${CONSUMER_DIR}/app.c as it is")
endif()
string(REGEX MATCH "```cmake\n([^`]*find_package[^`]*)```" block "${readme}")
string(FIND "${consumer_project}" "${CMAKE_MATCH_1}" at)
if(NOT block OR at EQUAL -1)
  message(FATAL_ERROR "README.md's CMake project is not the one in ${CONSUMER_DIR}")
endif()

# A device root with one node for app.c to read.
file(WRITE ${WORK_DIR}/phone/sys/class/power_supply/battery/capacity "87\n")
set(ENV{CHARGER_DEVICE_ROOT} ${WORK_DIR}/phone)
unset(ENV{LD_LIBRARY_PATH})

run(${CMAKE_CMD} --install ${BUILD_DIR} --prefix ${prefix})
# The library under its versioned names; the host stand-ins only in their own
# folder, never among the prefix's libraries where their generic names would
# shadow real ones.
foreach(name lib_charger_interface.so lib_charger_interface.so.1)
  if(NOT EXISTS ${prefix}/${LIBDIR}/${name})
    message(FATAL_ERROR "the installed library has no ${name}")
  endif()
endforeach()
foreach(standin log cutils utils binder oeminfo)
  if(EXISTS ${prefix}/${LIBDIR}/lib${standin}.so)
    message(FATAL_ERROR "lib${standin}.so is installed in ${prefix}/${LIBDIR} itself")
  endif()
  if(WITH_STANDINS AND NOT EXISTS ${prefix}/${LIBDIR}/charger_interface/lib${standin}.so)
    message(FATAL_ERROR "lib${standin}.so is not in ${prefix}/${LIBDIR}/charger_interface")
  endif()
endforeach()
file(READ ${prefix}/${LIBDIR}/pkgconfig/charger_interface.pc pc_file)
if(NOT pc_file MATCHES "prefix=${prefix}\n" OR pc_file MATCHES "//|/\\.\\./")
  message(FATAL_ERROR "the pkg-config file's paths are not clean:\n${pc_file}")
endif()
# The consumer is built with the same sanitizer flags as the library.
run(${CMAKE_CMD} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -DCMAKE_PREFIX_PATH=${prefix}
    ${toolchain} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${CONSUMER_C_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_LINK_FLAGS}")
run(${CMAKE_CMD} --build ${WORK_DIR}/consumer)
run(${emulator} ${WORK_DIR}/consumer/app)
expect_output("find_package app" "^capacity: 87\n$")
run(${emulator} ${WORK_DIR}/consumer/consumer)
expect_output("find_package consumer" "capacity=87")

set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
execute_process(COMMAND pkg-config --cflags --libs charger_interface
  OUTPUT_VARIABLE pc_flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know charger_interface")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(extra_flags UNIX_COMMAND "${CONSUMER_C_FLAGS} ${CONSUMER_LINK_FLAGS}")
foreach(program app consumer)
  run(${C_COMPILER} ${extra_flags} ${CONSUMER_DIR}/${program}.c -o ${WORK_DIR}/${program}_pc
      ${pc_flags})
endforeach()
run(${emulator} ${WORK_DIR}/app_pc)
expect_output("pkg-config app" "^capacity: 87\n$")
run(${emulator} ${WORK_DIR}/consumer_pc)
expect_output("pkg-config consumer" "capacity=87")

# A moved tree: pkgconf's --define-prefix takes the prefix from where the file is.
file(COPY ${prefix}/ DESTINATION ${WORK_DIR}/moved)
set(ENV{PKG_CONFIG_PATH} "${WORK_DIR}/moved/${LIBDIR}/pkgconfig")
execute_process(COMMAND pkg-config --define-prefix --cflags --libs charger_interface
  OUTPUT_VARIABLE moved_flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0 OR NOT moved_flags MATCHES "-L${WORK_DIR}/moved/${LIBDIR} "
   OR moved_flags MATCHES "${prefix}/")
  message(FATAL_ERROR "pkg-config --define-prefix does not follow the moved tree: ${moved_flags}")
endif()

# chargerctl, its man page and its bash completion.
if(NOT WITH_CHARGERCTL)
  return()
endif()
run(${emulator} ${prefix}/${BINDIR}/chargerctl --version)
expect_output("chargerctl --version" "^chargerctl [0-9]+\\.[0-9]+\\.[0-9]+\n")
run(${emulator} ${prefix}/${BINDIR}/chargerctl status)
expect_output("chargerctl status" "charge level: +87 %\n")
# The installed simulated phones, copied, are device roots (README).
foreach(device phone fold)
  set(copy ${WORK_DIR}/installed-${device})
  file(COPY ${prefix}/${DATADIR}/charger_interface/sim/${device}/ DESTINATION ${copy})
  run(${emulator} ${prefix}/${BINDIR}/chargerctl --root ${copy} set iin 1500)
  expect_output("chargerctl set on the installed ${device}" "^iin: ok\n$")
  run(${emulator} ${prefix}/${BINDIR}/chargerctl --root ${copy} get Battery_SN)
  expect_output("chargerctl get on the installed ${device}" "^Battery_SN: [^\n]")
endforeach()
file(READ ${prefix}/${MANDIR}/man1/chargerctl.1 man_page)
if(NOT man_page MATCHES "\n\\.TH CHARGERCTL \"1\"" OR NOT man_page MATCHES "Command watch:")
  message(FATAL_ERROR "the installed man page is not chargerctl's")
endif()
file(READ ${prefix}/${DATADIR}/bash-completion/completions/chargerctl completion)
if(NOT completion MATCHES "\ncomplete -F _chargerctl chargerctl\n")
  message(FATAL_ERROR "the installed bash completion is not chargerctl's")
endif()
