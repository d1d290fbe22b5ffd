# Cross-compiles tavrik for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu), and runs what it builds, the tests too, under
# qemu-user with the ARM64 C and C++ runtimes that the cross compiler brings.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_target aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_target}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_target}-g++)

# Only the ARM64 libraries and headers: no library of the host is taken
# (GoogleTest is built from its sources instead, see CMakeLists.txt).
set(CMAKE_FIND_ROOT_PATH /usr/${arm64_target})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without qemu-user, tavrik still builds; only the tests cannot run.
find_program(qemu_program NAMES qemu-aarch64)
if(qemu_program)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu_program} -L /usr/${arm64_target})
endif()
