# Toolchain file: 64-bit Arm Linux, the devices' processor, with Debian's cross
# compiler (g++-aarch64-linux-gnu). The target's own libraries (GoogleTest,
# jsoncpp) are Debian's arm64 packages installed beside the host's (multiarch,
# see scripts/install-deps), so they are found in the usual places under
# lib/aarch64-linux-gnu.
#
# Programs of the build run under qemu-user. CMake puts the emulator in front
# of every test command and of every build step that runs a program of the
# build; tests that start programs of the build as children get the same
# command from CMAKE_CROSSCOMPILING_EMULATOR. No binfmt_misc registration is
# needed. "-L /" makes qemu load the target's dynamic loader and libraries from
# the host's root, where multiarch keeps them in /lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

find_program(CHARGER_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(NOT CHARGER_QEMU_AARCH64)
  message(FATAL_ERROR "qemu-aarch64 not found (scripts/install-deps installs qemu-user)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${CHARGER_QEMU_AARCH64};-L;/")

