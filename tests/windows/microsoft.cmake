# SPDX-License-Identifier: MIT
# Compiles microsoft.c with clang for TRIPLE (x86_64-pc-windows-msvc or
# i686-pc-windows-msvc), links it with LLD_LINK against IMPORT (pelrec.lib) and,
# where EMULATOR (joined by |) is given, runs it beside DLL under it and holds
# its output to what b2h writes for the bytes "pelrec".
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../run.cmake)

run(${CLANG} --target=${TRIPLE} -Wall -Wextra -Werror -I${HEADER_DIR} -c ${SOURCE} -o caller.obj)
if(TRIPLE MATCHES "^i686")
  set(machine x86)
else()
  set(machine x64)
endif()
run(${LLD_LINK} /nologo /machine:${machine} /subsystem:console /nodefaultlib /entry:start
    caller.obj ${IMPORT} /out:caller.exe)
if(NOT EMULATOR)
  message(STATUS "built ${WORK}/caller.exe, which cannot run here")
  return()
endif()
file(COPY ${DLL} DESTINATION ${WORK})
file(WRITE ${WORK}/microsoft.bin "pelrec")
run(${emulator} caller.exe)
# Compared as files: file(READ) would drop the CRs.
file(WRITE ${WORK}/expected.hex ":020000020000FC\r\n:0600000070656C7265637F\r\n:00000001FF\r\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files expected.hex microsoft.hex
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${WORK}/microsoft.hex is not what b2h writes")
endif()
message(STATUS "a caller in Microsoft's dialect converted through pelrec.lib")
