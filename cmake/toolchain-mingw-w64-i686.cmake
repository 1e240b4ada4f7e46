# Cross-compiles for 32-bit Windows with MinGW-w64's POSIX-threads variant.
#
# The compiler's runtime is linked as its DLLs (libgcc_s_dw2-1, libstdc++-6,
# libwinpthread-1), which ship beside the programs and modules
# (orvane_runtime_dlls): mexErrMsgTxt ends a call with an exception thrown in
# the MATLAB services DLL that unwinds through a module's frames into the
# host's, and DWARF-2 unwinding crosses DLLs only when every DLL registers
# its frames with one shared unwinder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ORVANE_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the target's own places only:
# the compiler's sysroot and the prefixes named in CMAKE_PREFIX_PATH (such as
# an installed Win32 block support package), never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
