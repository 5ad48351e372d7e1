# cmake --install: the library, its public headers, a CMake package
# (find_package(ChargerInterface) -> ChargerInterface::charger_interface) and
# a pkg-config file. The platform stand-ins are host-only and not installed.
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
file(RELATIVE_PATH CHARGER_PC_TO_PREFIX "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
configure_file(cmake/charger_interface.pc.in ${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/charger_interface.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Host builds also install the platform stand-ins the library is linked
# against, so that the installed tree links and runs off the device.
if(CHARGER_HOST_BUILD)
  install(TARGETS platform_log platform_cutils platform_utils platform_binder platform_oeminfo
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
