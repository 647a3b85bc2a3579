# SPDX-License-Identifier: MIT
# Fails when a source file differs from what clang-format makes of it.
set(sources "")
foreach(part include platform formats library image cli app tests bench)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${part}/*.h ${SOURCE_DIR}/${part}/*.c ${SOURCE_DIR}/${part}/*.cpp)
  list(APPEND sources ${found})
endforeach()
list(FILTER sources EXCLUDE REGEX "/tests/fuzz/corpus/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "clang-format would change the files above")
endif()
