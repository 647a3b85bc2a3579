# SPDX-License-Identifier: MIT
# 32-bit Windows (pelrec-VERSION-win32): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake.
# SSE2 for the vector code's arguments (without it GCC notes an ABI change,
# which -Werror fails) and for floating point; every CPU Windows runs on has it.
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
