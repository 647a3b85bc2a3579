# SPDX-License-Identifier: MIT
# names.c under wine in a locale, whose code page is the process's ANSI one,
# in a new folder: one wine start for all its cases.
#   cmake -DPROGRAM=names.exe -DCOMMAND=pelrec.exe -DLOCALE=ja_JP.UTF-8
#         -DLOCPATH=dir -DEMULATOR=wine64 -DWORK=dir -P names.cmake
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# The command as Windows names it: wine's drive Z: is the root.
string(REPLACE "/" "\\" command "Z:${COMMAND}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${LOCALE} LOCPATH=${LOCPATH}
                        ${emulator} ${PROGRAM} ${command}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE said
                ERROR_VARIABLE said)
message("${said}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "names.exe in ${LOCALE}: status ${status}")
endif()
