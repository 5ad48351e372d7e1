# The real-header check (CHARGER_PLATFORM_HEADERS): the library's sources are
# compiled in device mode against the platform's own headers instead of the
# stand-ins in platform/, so that a change that needs something only the
# stand-ins declare shows up here before it breaks a device build. Only the
# object files are built (target charger_objects); nothing is linked.
#
# CHARGER_PLATFORM_HEADERS names the folder of Debian's packaged platform
# headers (android-liblog-dev, android-libcutils-dev, android-libutils-dev:
# /usr/include/android). Their <cutils/properties.h> wants bionic's
# <sys/system_properties.h>, which bionic-stand-in/ provides. Debian packages
# no libbinder, and liboeminfo is the device vendor's, so those two keep the
# stand-in headers, compiled here against the real libutils headers.
if(CHARGER_HOST_BUILD)
  message(FATAL_ERROR "The real-header check compiles the device build: set CHARGER_HOST_BUILD=OFF")
endif()
foreach(header android/log.h log/log.h cutils/properties.h utils/String8.h utils/String16.h
               utils/StrongPointer.h)
  if(NOT EXISTS ${CHARGER_PLATFORM_HEADERS}/${header})
    message(FATAL_ERROR "${CHARGER_PLATFORM_HEADERS}/${header} is missing "
                        "(scripts/install-deps installs the android-lib*-dev packages)")
  endif()
endforeach()

# The same target names as the stand-ins, carrying headers only.
add_library(platform_log INTERFACE)
target_include_directories(platform_log INTERFACE
  ${CHARGER_PLATFORM_HEADERS} ${PROJECT_SOURCE_DIR}/bionic-stand-in)
foreach(lib cutils utils)
  add_library(platform_${lib} INTERFACE)
  target_link_libraries(platform_${lib} INTERFACE platform_log)
endforeach()
foreach(lib binder oeminfo)
  add_library(platform_${lib} INTERFACE)
  target_include_directories(platform_${lib} INTERFACE
    ${PROJECT_SOURCE_DIR}/platform/lib${lib}/include)
  target_link_libraries(platform_${lib} INTERFACE platform_log)
endforeach()
