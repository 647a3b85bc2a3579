# SPDX-License-Identifier: MIT
# Runs the command lines of LINES with the Linux build's command (LINUX_PROGRAM)
# and with the Windows one (WINDOWS_PROGRAM, started by EMULATOR, its words
# joined by |), each side in a folder of its own under WORK holding a copy of
# every input, and fails unless both transcripts (each line's status and
# messages) and both folders (what each line wrote, its standard output
# included) are the same, byte for byte.
# Inputs: SOURCE/data/* and the fuzz seeds of the conversions and the image.
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(GLOB inputs LIST_DIRECTORIES false ${SOURCE}/data/*
     ${SOURCE}/fuzz/corpus/b2h/* ${SOURCE}/fuzz/corpus/h2b/* ${SOURCE}/fuzz/corpus/h2m/*
     ${SOURCE}/fuzz/corpus/m2h/* ${SOURCE}/fuzz/corpus/image/*)
set(BIN "")
set(HEX "")
set(MOT "")
set(ALL "")
include(${CMAKE_CURRENT_LIST_DIR}/sides.cmake)
copy_inputs(names ${inputs})
foreach(name IN LISTS names)
  if(name MATCHES "^b2h-|\\.bin$")
    list(APPEND BIN in/${name})
  elseif(name MATCHES "^(h2b|h2m|image-intel)-|\\.hex$")
    list(APPEND HEX in/${name})
  else()
    list(APPEND MOT in/${name})
  endif()
  list(APPEND ALL in/${name})
endforeach()
# And one in a folder with a dot in its name, for an output named after it.
foreach(side linux windows)
  file(MAKE_DIRECTORY ${WORK}/${side}/out ${WORK}/${side}/streams)
  configure_file(${SOURCE}/data/pattern40.bin ${WORK}/${side}/in/dotted.d/noext COPYONLY)
endforeach()

# wine's server and the services its first program starts, started once
# before the command lines instead of for each of them: they stay until 5 s
# after the last program.
list(GET emulator -1 wine)
get_filename_component(wineFolder ${wine} DIRECTORY)
list(REMOVE_AT emulator -1)
execute_process(COMMAND ${emulator} ${wineFolder}/wineserver -p5
                OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
list(APPEND emulator ${wine})
execute_process(COMMAND ${emulator} ${WINDOWS_PROGRAM} --version
                OUTPUT_FILE /dev/null ERROR_FILE /dev/null)

file(STRINGS ${LINES} lines ENCODING UTF-8)
set(number 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  math(EXPR number "${number} + 1")
  set(backslashes OFF)
  if(line MATCHES "^\\\\ (.*)")
    set(line "${CMAKE_MATCH_1}")
    set(backslashes ON)
  endif()
  set(text "${line}")
  set(input "")
  if(text MATCHES "^(.*) < ([^ ]+)$")
    set(text "${CMAKE_MATCH_1}")
    set(input ${CMAKE_MATCH_2})
  endif()
  separate_arguments(words UNIX_COMMAND "${text}")
  list(TRANSFORM words REPLACE "^(BIN|HEX|MOT|ALL)$" "@\\1@")
  string(CONFIGURE "${words}" words @ONLY)
  foreach(side linux windows)
    set(stdin "")
    if(input)
      set(stdin INPUT_FILE ${WORK}/${side}/${input})
    endif()
    if(side STREQUAL linux)
      set(run ${LINUX_PROGRAM} ${words})
    else()
      set(windowsWords ${words})
      if(backslashes)
        list(TRANSFORM windowsWords REPLACE "/" "\\\\")
      endif()
      set(run ${emulator} ${WINDOWS_PROGRAM} ${windowsWords})
    endif()
    # Files, not pipes: a program of wine's that outlives the command would
    # hold a pipe open.
    execute_process(COMMAND ${run} WORKING_DIRECTORY ${WORK}/${side} ${stdin}
                    OUTPUT_FILE ${WORK}/${side}/streams/${number}.out
                    ERROR_FILE ${WORK}/${side}/streams/${number}.err RESULT_VARIABLE status)
    file(READ ${WORK}/${side}/streams/${number}.err errors)
    # Messages name a file as the command line gave it: with the line's
    # backslashes on Windows.
    if(side STREQUAL windows AND backslashes)
      string(REPLACE "\\" "/" errors "${errors}")
      file(WRITE ${WORK}/${side}/streams/${number}.err "${errors}")
    endif()
    file(APPEND ${WORK}/${side}.transcript "$ ${line}\n${errors}status ${status}\n")
  endforeach()
endforeach()

compare_sides()
list(LENGTH inputs inputCount)
message(STATUS "${number} command lines over ${inputCount} inputs: "
               "the same statuses, messages and bytes")
