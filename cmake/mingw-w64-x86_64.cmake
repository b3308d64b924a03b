# Cross-building the core and quillary-cli for 64-bit Windows with MinGW-w64 (Debian:
# g++-mingw-w64-x86-64-posix). The programs it builds run under Wine for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No DLLs beside the programs: the C++ runtime, libgcc and winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests run through Wine: its 64-bit loader itself (Debian's "wine" script says on every
# start that the 32-bit part is missing, on standard error).
find_program(QLR_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QLR_WINE NAMES wine64 wine)
find_program(QLR_WINESERVER NAMES wineserver PATHS /usr/lib/wine)
if(QLR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QLR_WINE})
endif()
