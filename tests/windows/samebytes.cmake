# SPDX-License-Identifier: MIT
# Runs one list of conversions with the Linux build's pelrec_conversions (LINUX_PROGRAM)
# and with the Windows one (WINDOWS_PROGRAM, started by EMULATOR, its words joined by |),
# each in a folder of its own under WORK holding a copy of every input, and
# fails unless both transcripts and both folders are the same, byte for byte.
# Inputs: SOURCE/data/* and the fuzz seeds SOURCE/fuzz/corpus/*/*.
string(REPLACE "|" ";" emulator "${EMULATOR}")
file(REMOVE_RECURSE ${WORK})
file(GLOB inputs LIST_DIRECTORIES false ${SOURCE}/data/* ${SOURCE}/fuzz/corpus/*/*)
if(NOT inputs)
  message(FATAL_ERROR "no inputs under ${SOURCE}")
endif()

# Every ROM size text of the window's box but the largest, which any other text
# stands for: two of those, the empty one (written "none" here) and 256K.
set(roms 16k 32k 64k 128k 256k 512k none 256K)
set(jobs "")
set(count 0)
set(index 0)
macro(job export input output)
  string(APPEND jobs "${export}\t${input}\t${output}\t${ARGN}\n")
  math(EXPR count "${count} + 1")
endmacro()

include(${CMAKE_CURRENT_LIST_DIR}/sides.cmake)
copy_inputs(names ${inputs})
foreach(name IN LISTS names)
  # Each input with a ROM size of its own, turn about, so that every size is
  # used without a megabyte written per input and size.
  math(EXPR turn "${index} % 8")
  math(EXPR other "(${index} + 3) % 8")
  math(EXPR index "${index} + 1")
  list(GET roms ${turn} rom)
  list(GET roms ${other} rom2)
  string(REPLACE none "" rom "${rom}")
  string(REPLACE none "" rom2 "${rom2}")
  set(in in/${name})
  job(b2h ${in} out/${name}.b2h "${rom}")
  job(h2b ${in} out/${name}.h2b "${rom2}")
  job(m2h ${in} out/${name}.m2h)
  job(h2m ${in} out/${name}.h2m)
endforeach()
foreach(side linux windows)
  file(MAKE_DIRECTORY ${WORK}/${side}/out)
endforeach()
# Refusals: a missing input, an output in a missing folder, a folder as the
# output, the input as its own output under two names, an empty name.
job(b2h in/missing out/missing.b2h 16k)
job(h2m in/data-pattern40.hex missing/out.mot)
job(m2h in/data-pattern40.mot out)
job(h2b in/data-pattern40.hex in/data-pattern40.hex 16k)
job(h2m in/data-pattern40.hex out/../in/data-pattern40.hex)
job(m2h "" out/empty-input.hex)
# A binary larger than the ROM: 64 KiB made by h2b, then for 32 KiB.
job(h2b in/data-pattern40.hex out/64k.bin 64k)
job(b2h out/64k.bin out/too-large.hex 32k)
# Failed calls over good old outputs, one for each failing result, which leave
# them as they were (the Linux side's tests hold it; here both sides agree).
job(h2m in/data-pattern40.hex out/kept.mot)
job(m2h in/m2h-address-error out/kept.mot)
job(b2h out/64k.bin out/kept.mot 32k)
job(h2b in/data-pattern40.hex out/kept.bin 1024k)
job(h2b in/h2b-segment-1000-128k out/kept.bin 16k)
job(h2b in/missing out/kept.bin 16k)
file(WRITE ${WORK}/jobs ${jobs})

foreach(side linux windows)
  if(side STREQUAL linux)
    set(run ${LINUX_PROGRAM})
  else()
    set(run ${emulator} ${WINDOWS_PROGRAM})
  endif()
  execute_process(COMMAND ${run} ../jobs WORKING_DIRECTORY ${WORK}/${side}
                  OUTPUT_FILE ${WORK}/${side}.transcript ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${side}: ${run} ended with ${status}:\n${errors}")
  endif()
endforeach()

compare_sides()
file(GLOB outputs ${WORK}/linux/out/*)
list(LENGTH inputs inputCount)
list(LENGTH outputs outputCount)
message(STATUS "${count} conversions of ${inputCount} inputs, ${outputCount} outputs: "
               "the same results, messages and bytes")
