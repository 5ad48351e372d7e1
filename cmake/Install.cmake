# cmake --install: the library, its public headers, a CMake package
# (find_package(ChargerInterface) -> ChargerInterface::charger_interface),
# a pkg-config file, and chargerctl with its man page and bash completion.
# Host builds also install the platform stand-ins the library is linked
# against, in a folder of their own, and the two simulated phones; nothing
# installed needs LD_LIBRARY_PATH or extra linker flags.
#
# Each file belongs to one install component, which cmake/Package.cmake makes
# a Debian package of (cmake --install --component NAME installs one):
#   runtime      the library under its versioned names, the host stand-ins
#   development  the headers, the lib_charger_interface.so link, the CMake
#                package and the pkg-config file
#   tool         chargerctl, its man page and bash completion
#   sim          the simulated phones
include(CMakePackageConfigHelpers)

install(TARGETS charger_interface EXPORT ChargerInterfaceTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT runtime
    NAMELINK_COMPONENT development)
install(FILES include/charger_interface.h include/charger_bounded.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/charger_interface
  COMPONENT development)
install(EXPORT ChargerInterfaceTargets
  NAMESPACE ChargerInterface::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ChargerInterface
  COMPONENT development)
configure_package_config_file(cmake/ChargerInterfaceConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ChargerInterfaceConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ChargerInterface)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ChargerInterfaceConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/ChargerInterfaceConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ChargerInterfaceConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ChargerInterface
  COMPONENT development)

# The pkg-config file. Below any other prefix its Libs carry a run path to the
# installed library, so that a program built with the plain pkg-config line
# runs from there; below /usr and /usr/local, whose library folders the
# dynamic linker searches itself, they carry none, as distributions expect.
# The libraries the library itself needs are its private dependencies.
# The stand-ins' folder: generic names such as liblog.so must never reach the
# linker path of <prefix>/lib, where they would shadow real libraries.
set(charger_standin_dir ${CMAKE_INSTALL_LIBDIR}/charger_interface)
set(CHARGER_PC_LIBS_PRIVATE "")
if(CHARGER_HOST_BUILD)
  set(CHARGER_PC_LIBS_PRIVATE
    "Libs.private: -L\${libdir}/charger_interface -llog -lcutils -lbinder -lutils -loeminfo")
endif()
# It names the prefix it is installed to, filled in at install time (cmake
# --install --prefix need not be the configured prefix), so that its flags are
# plain paths; pkgconf's --define-prefix finds a tree that was moved.
set(CHARGER_PC_PREFIX "@CHARGER_PC_PREFIX@")
set(CHARGER_PC_RUN_PATH "@CHARGER_PC_RUN_PATH@")
configure_file(cmake/charger_interface.pc.in ${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc.in @ONLY)
install(CODE "
  set(CHARGER_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CHARGER_PC_RUN_PATH \" -Wl,-rpath,\\\${libdir}\")
  if(CHARGER_PC_PREFIX MATCHES \"^/usr(/local)?/*$\")
    set(CHARGER_PC_RUN_PATH \"\")
  endif()
  configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc\" @ONLY)"
  COMPONENT development)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

# Host builds also install the platform stand-ins the library is linked
# against, so that the installed tree links and runs off the device, in
# <libdir>/charger_interface/. The library finds them there through its run
# path, and they each other through $ORIGIN.
set(charger_platform_targets
  platform_log platform_cutils platform_utils platform_binder platform_oeminfo)
if(CHARGER_HOST_BUILD)
  set_target_properties(charger_interface PROPERTIES INSTALL_RPATH "$ORIGIN/charger_interface")
  set_target_properties(${charger_platform_targets} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${charger_platform_targets}
    LIBRARY DESTINATION ${charger_standin_dir} COMPONENT runtime NAMELINK_COMPONENT runtime)
  # The simulated phones as the build stages them, ready to copy and use as
  # a device root.
  foreach(device phone fold)
    if(TARGET sim_${device})
      get_target_property(staged sim_${device} CHARGER_DEVICE_ROOT)
      install(DIRECTORY ${staged}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/charger_interface/sim/${device}
        COMPONENT sim)
    endif()
  endforeach()
endif()

# chargerctl finds the installed libraries relative to its own folder, the
# stand-ins it links (the log and the state-of-health service's binder) too.
if(TARGET chargerctl)
  file(RELATIVE_PATH charger_bin_to_lib
    "/root/${CMAKE_INSTALL_BINDIR}" "/root/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(chargerctl PROPERTIES
    INSTALL_RPATH "$ORIGIN/${charger_bin_to_lib};$ORIGIN/${charger_bin_to_lib}/charger_interface")
  install(TARGETS chargerctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
  install(FILES ${CHARGERCTL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES tools/chargerctl.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME chargerctl
    COMPONENT tool)
  # The JSON Schemas of chargerctl's --json outputs, capture.json and session.json.
  install(DIRECTORY docs/schemas/ DESTINATION ${CMAKE_INSTALL_DATADIR}/charger_interface/schemas
    COMPONENT tool)
endif()
