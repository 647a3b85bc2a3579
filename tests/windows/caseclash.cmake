# SPDX-License-Identifier: MIT
# Under wine, as on Windows, names that differ only in case are one file: two
# outputs that clash so are refused before anything is written.
#   cmake -DPROGRAM=pelrec.exe -DEMULATOR=wine64 -DWORK=dir -P caseclash.cmake
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/X.hex ":0100000055AA\n:00000001FF\n")
file(WRITE ${WORK}/x.mot "S104000055A6\nS9030000FC\n")
execute_process(COMMAND ${emulator} ${PROGRAM} convert --to bin X.hex x.mot
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE told)
set(expected "pelrec: x.bin: is the output of both X.hex and x.mot; nothing written\n")
if(NOT status EQUAL 64 OR NOT told STREQUAL expected)
  message(FATAL_ERROR "status ${status}, not 64, or told:\n${told}\nnot:\n${expected}")
endif()
file(GLOB left RELATIVE ${WORK} ${WORK}/*.bin ${WORK}/.pelrec*)
if(left)
  message(FATAL_ERROR "written although refused: ${left}")
endif()
