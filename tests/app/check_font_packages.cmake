# SPDX-License-Identifier: MIT
# The pelgrin package recommends the packages of the fonts the window puts in
# the designed fonts' place: each family is matched to its file here and the
# file to the package that installed it, which must be one the package names.
#   -DCPACK_CONFIG=<CPackConfig.cmake> -DFAMILIES=<family;...>
cmake_minimum_required(VERSION 3.25)
include(${CPACK_CONFIG})
set(recommends "${CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS}")
string(REPLACE "," ";" groups "${recommends}")
string(REPLACE "|" ";" named "${groups}")
list(TRANSFORM named STRIP)
foreach(family IN LISTS FAMILIES)
  execute_process(COMMAND fc-match -f "%{family[0]}\n%{file}" "${family}"
                  OUTPUT_VARIABLE match COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" match "${match}")
  list(GET match 0 found)
  list(GET match 1 file)
  if(NOT found STREQUAL family)
    message(FATAL_ERROR "${family} is not installed here (fc-match gives ${found})")
  endif()
  execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ":.*" "" owner "${owner}")
  if(NOT owner IN_LIST named)
    message(FATAL_ERROR "${family} comes from ${owner}, which '${recommends}' does not name")
  endif()
endforeach()
