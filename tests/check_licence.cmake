# SPDX-License-Identifier: MIT
# Fails when a source or build file does not name its licence in its first lines.
file(GLOB_RECURSE sources
  ${SOURCE_DIR}/include/* ${SOURCE_DIR}/platform/* ${SOURCE_DIR}/formats/* ${SOURCE_DIR}/library/*
  ${SOURCE_DIR}/image/* ${SOURCE_DIR}/app/* ${SOURCE_DIR}/cli/* ${SOURCE_DIR}/tests/*
  ${SOURCE_DIR}/bench/* ${SOURCE_DIR}/packaging/* ${SOURCE_DIR}/cmake/* ${SOURCE_DIR}/tools/*)
list(APPEND sources ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/.ci/run)
list(FILTER sources INCLUDE REGEX "(\\.(h|cpp|c|in|cmake|sh|ui|svg|xml|desktop|1)|/CMakeLists\\.txt|/compare|/run|/build\\.sh|bash-completion)$")
list(FILTER sources EXCLUDE REGEX "/tests/(fuzz/corpus|data)/|/symbols\\.in$")
set(missing "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} head LIMIT_COUNT 3)
  if(NOT head MATCHES "SPDX-License-Identifier: MIT")
    list(APPEND missing ${source})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " listed)
  message(FATAL_ERROR "no SPDX-License-Identifier line in:\n  ${listed}")
endif()
