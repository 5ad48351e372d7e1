# Installs the build tree into a scratch prefix, then configures, builds and
# runs a consumer that finds the library with find_package, and compiles a C
# program with the flags pkg-config gives.
# A cross build passes its TOOLCHAIN_FILE and its EMULATOR ("|" between the
# items), which starts the consumer programs.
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

run(${CMAKE_CMD} --install ${BUILD_DIR} --prefix ${prefix})
# The consumer is built with the same sanitizer flags as the library.
run(${CMAKE_CMD} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -DCMAKE_PREFIX_PATH=${prefix}
    ${toolchain} -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${CONSUMER_C_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_LINK_FLAGS}")
run(${CMAKE_CMD} --build ${WORK_DIR}/consumer)
set(ENV{LD_LIBRARY_PATH} "${prefix}/${LIBDIR}")
run(${emulator} ${WORK_DIR}/consumer/consumer)
if(NOT run_output MATCHES "capacity=87")
  message(FATAL_ERROR "unexpected consumer output: ${run_output}")
endif()

set(ENV{PKG_CONFIG_PATH} "${prefix}/${LIBDIR}/pkgconfig")
execute_process(COMMAND pkg-config --cflags --libs charger_interface
  OUTPUT_VARIABLE pc_flags RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know charger_interface")
endif()
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(extra_flags UNIX_COMMAND "${CONSUMER_C_FLAGS} ${CONSUMER_LINK_FLAGS}")
run(${C_COMPILER} ${extra_flags} ${CONSUMER_DIR}/consumer.c -o ${WORK_DIR}/consumer_pc ${pc_flags}
    -Wl,-rpath-link,${prefix}/${LIBDIR})
run(${emulator} ${WORK_DIR}/consumer_pc)
if(NOT run_output MATCHES "capacity=87")
  message(FATAL_ERROR "unexpected pkg-config consumer output: ${run_output}")
endif()
