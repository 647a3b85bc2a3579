# SPDX-License-Identifier: MIT
# Under wine, as on Windows, an output with the read-only attribute is refused
# and left as it is, as opening it for writing would have been.
#   cmake -DPROGRAM=pelrec.exe -DEMULATOR=wine64 -DWORK=dir -P writeprotected.cmake
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(old "S104000055A6\nS9030000FC\n")
file(WRITE ${WORK}/in.hex ":0100000055AA\n:00000001FF\n")
file(WRITE ${WORK}/ro.mot "${old}")
file(CHMOD ${WORK}/ro.mot PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
execute_process(COMMAND ${emulator} ${PROGRAM} convert in.hex -o ro.mot
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE told)
set(expected "pelrec: ro.mot: is write-protected\n")
if(NOT status EQUAL 1 OR NOT told STREQUAL expected)
  message(FATAL_ERROR "status ${status}, not 1, or told:\n${told}\nnot:\n${expected}")
endif()
file(READ ${WORK}/ro.mot kept)
file(GLOB left RELATIVE ${WORK} ${WORK}/.pelrec*)
if(NOT kept STREQUAL old OR left)
  message(FATAL_ERROR "the read-only output changed to:\n${kept}\nor left: ${left}")
endif()
