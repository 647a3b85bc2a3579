# SPDX-License-Identifier: MIT
# 64-bit Windows (pelrec-VERSION-win64): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake.
set(MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
# Its programs run under wine64, in a wine prefix of the build tree's own, with
# no display and none of the downloads a desktop prefix offers. wine's home is
# there too: the prefix links its user folders into HOME.
find_program(WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine
      HOME=${CMAKE_BINARY_DIR}/wine-home WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= DISPLAY= ${WINE64})
endif()
