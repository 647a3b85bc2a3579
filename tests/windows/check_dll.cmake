# SPDX-License-Identifier: MIT
# Fails unless DLL exports exactly _b2h _h2b _h2m _m2h, or PROGRAM exports
# nothing, and either imports from KERNEL32.dll and msvcrt.dll alone, as
# objdump -p reads their tables.
if(PROGRAM)
  set(DLL ${PROGRAM})
endif()
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump -p failed on ${DLL}")
endif()

# The export table's names: "\t[   0] _b2h" after "[Ordinal/Name Pointer] Table".
set(exports)
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(NOT at EQUAL -1)
  string(SUBSTRING "${dump}" ${at} -1 table)
  string(REGEX MATCH "Table\n((\t\\[ *[0-9]+\\] [^\n]*\n)*)" ignored "${table}")
  # Each line to its name and a list separator (list items must not hold brackets).
  string(REGEX REPLACE "\t\\[ *[0-9]+\\] ([^\n]*)\n" "\\1;" exports "${CMAKE_MATCH_1}")
  list(REMOVE_ITEM exports "")
  list(SORT exports)
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
set(imports)
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" name "${line}")
  list(APPEND imports ${name})
endforeach()
list(SORT imports CASE INSENSITIVE)

message(STATUS "exports: ${exports}")
message(STATUS "imports: ${imports}")
if(PROGRAM)
  set(expected "")
else()
  set(expected "_b2h;_h2b;_h2m;_m2h")
endif()
if(NOT "${exports}" STREQUAL "${expected}")
  message(FATAL_ERROR "exported: ${exports}")
endif()
if(NOT imports STREQUAL "KERNEL32.dll;msvcrt.dll")
  message(FATAL_ERROR "imported from: ${imports}")
endif()
