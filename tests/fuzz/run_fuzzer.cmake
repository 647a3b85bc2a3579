# SPDX-License-Identifier: MIT
# Runs one fuzz target for a bounded time on a fresh copy of its seed corpus and
# fails on a crash, a sanitizer report, a leak, an input slower than 10 s or a
# run past 2 GiB. Prints libFuzzer's final stats, so the log shows how much ran.
#   -DFUZZER=target -DSEEDS=dir -DDICTIONARY=file -DWORK=dir -DSECONDS=n
# PELREC_FUZZ_SECONDS in the environment overrides SECONDS. Inputs that fail are
# kept in WORK/findings; the corpus grown is left in WORK/corpus.
if(NOT "$ENV{PELREC_FUZZ_SECONDS}" STREQUAL "")
  set(SECONDS $ENV{PELREC_FUZZ_SECONDS})
endif()

file(REMOVE_RECURSE ${WORK}/corpus)
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
file(COPY ${SEEDS}/ DESTINATION ${WORK}/corpus)

math(EXPR limit "${SECONDS} + 120")
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -detect_leaks=1
          -print_final_stats=1 -dict=${DICTIONARY} -artifact_prefix=${WORK}/findings/
          ${WORK}/corpus
  RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log TIMEOUT ${limit})
file(WRITE ${WORK}/fuzz.log "${log}")

get_filename_component(name ${FUZZER} NAME)
if(failed)
  # The report is at the end, after the fuzzer's progress lines. (Not split
  # into a list: its brackets would join list items.)
  string(LENGTH "${log}" length)
  set(start 0)
  if(length GREATER 20000)
    math(EXPR start "${length} - 20000")
  endif()
  string(SUBSTRING "${log}" ${start} -1 tail)
  message("${tail}")
  message(FATAL_ERROR "${name} failed (${failed}); the input is in ${WORK}/findings")
endif()

# The last coverage line, the run count and the stats.
string(REGEX MATCHALL "[^\n]*(DONE|Done [0-9]+ runs|stat::)[^\n]*" summary "${log}")
list(JOIN summary "\n" summary)
message("${name}:\n${summary}")
