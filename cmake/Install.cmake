# cmake --install: the library, its public headers, a CMake package
# (find_package(ChargerInterface) -> ChargerInterface::charger_interface),
# a pkg-config file, and chargerctl with its man page and bash completion.
# Host builds also install the platform stand-ins the library is linked
# against, in a folder of their own, and the two simulated phones; nothing
# installed needs LD_LIBRARY_PATH or extra linker flags.
include(CMakePackageConfigHelpers)

install(TARGETS charger_interface EXPORT ChargerInterfaceTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES include/charger_interface.h include/charger_bounded.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/charger_interface)
install(EXPORT ChargerInterfaceTargets
  NAMESPACE ChargerInterface::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ChargerInterface)
configure_package_config_file(cmake/ChargerInterfaceConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/ChargerInterfaceConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ChargerInterface)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ChargerInterfaceConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/ChargerInterfaceConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/ChargerInterfaceConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/ChargerInterface)

# The pkg-config file. Its Libs carry a run path to the installed library, so
# that a program built with the plain pkg-config line runs from any prefix;
# the libraries the library itself needs are its private dependencies.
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
configure_file(cmake/charger_interface.pc.in ${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc.in @ONLY)
install(CODE "
  set(CHARGER_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc\" @ONLY)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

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
    LIBRARY DESTINATION ${charger_standin_dir})
  # The simulated phones as the build stages them, ready to copy and use as
  # a device root.
  foreach(device phone fold)
    if(TARGET sim_${device})
      get_target_property(staged sim_${device} CHARGER_DEVICE_ROOT)
      install(DIRECTORY ${staged}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/charger_interface/sim/${device})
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
  install(TARGETS chargerctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CHARGERCTL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES tools/chargerctl.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME chargerctl)
  # The JSON Schemas of chargerctl's --json outputs and of capture.json.
  install(DIRECTORY docs/schemas/ DESTINATION ${CMAKE_INSTALL_DATADIR}/charger_interface/schemas)
endif()
