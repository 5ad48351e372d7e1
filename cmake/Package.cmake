# Debian packages of the install components (cmake/Install.cmake), made by
# CPack (cpack -G DEB in a build folder; the package preset does it all):
#
#   lib-charger-interface1      runtime: the library (the SONAME's package,
#                               with its shlibs file and ldconfig trigger) and,
#                               in a host build, the platform stand-ins in the
#                               library's private folder
#   lib-charger-interface-dev   development: headers, the .so link, CMake
#                               package, pkg-config file
#   chargerctl                  tool: chargerctl, man page, bash completion
#   charger-interface-sim       sim: the simulated phones (architecture all)
#
# Each package carries its copyright file and changelog in
# /usr/share/doc/<package>/, as Debian's policy asks. A distribution building
# them sets CHARGER_PACKAGE_MAINTAINER to its own name and address.
set(CHARGER_PACKAGE_MAINTAINER "lib_charger_interface maintainers <charger-interface@lists.invalid>"
  CACHE STRING "The Maintainer field of the Debian packages")

set(charger_runtime_package lib-charger-interface${PROJECT_VERSION_MAJOR})
set(charger_packages
  runtime ${charger_runtime_package}
  development lib-charger-interface-dev
  tool chargerctl
  sim charger-interface-sim)

# The changelog of a native package: one entry for this version, dated from
# SOURCE_DATE_EPOCH when set (reproducible builds), compressed as gzip -9n.
string(TIMESTAMP charger_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(charger_doc_files "")
while(charger_packages)
  list(POP_FRONT charger_packages component package)
  set(doc ${CMAKE_CURRENT_BINARY_DIR}/package-doc/${package})
  file(MAKE_DIRECTORY ${doc})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/package-copyright.in ${doc}/copyright @ONLY)
  file(WRITE ${doc}/changelog
    "${package} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION} of lib_charger_interface.\n\n"
    " -- ${CHARGER_PACKAGE_MAINTAINER}  ${charger_changelog_date}\n")
  execute_process(COMMAND gzip -9nf ${doc}/changelog RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${doc}/changelog failed")
  endif()
  # Only in the packages: a plain cmake --install leaves them out.
  install(FILES ${doc}/copyright ${doc}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component}
    EXCLUDE_FROM_ALL)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
endwhile()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lib-charger-interface)
set(CPACK_PACKAGE_VENDOR "lib_charger_interface")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CHARGER_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development tool sim)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CHARGER_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/platform)

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package-man-pages.cmake)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# dpkg runs ldconfig once for every package that activates its trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/cmake/deb-runtime/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "battery and charger state for Android system components
lib_charger_interface reads and changes battery and charger state by scene
name (capacity, chrg_enable, ...) through the kernel's attribute files, OEM
information records, system properties and a state-of-health service, and
carries its own bounded copy, format and scan functions. This host build
opens every device path below CHARGER_DEVICE_ROOT and ships the platform
stand-ins it links in a private folder.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${charger_runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "battery and charger state for Android system components - development files
The headers of lib_charger_interface (charger_interface.h and
charger_bounded.h), the link for the linker, the CMake package
(find_package(ChargerInterface)) and the pkg-config file (charger_interface).")

set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${charger_runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "command-line tool for lib_charger_interface
chargerctl reads and writes the scenes of lib_charger_interface, prints the
battery and charger at a glance (status), watches and plots scenes, and
captures a device into a replayable device root.")

set(CPACK_DEBIAN_SIM_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_SIM_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_SIM_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_SIM_DESCRIPTION
  "simulated phones for lib_charger_interface
Two simulated devices, a single-battery phone and a two-battery fold, as
device roots below /usr/share/charger_interface/sim: copy one and name the
copy with chargerctl --root or CHARGER_DEVICE_ROOT.")
set(CPACK_DEBIAN_SIM_PACKAGE_SUGGESTS chargerctl)
set(CPACK_DEBIAN_TOOL_PACKAGE_SUGGESTS charger-interface-sim)

include(CPack)
