# SPDX-License-Identifier: MIT
# pelrec-VERSION-win64.zip or -win32.zip: one folder of that name with the DLL,
# its import library and .def, the header, the command where it is built, the
# licence and a short README, the text files with CR LF line ends.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PELREC_WINDOWS_KIND win64)
  set(PELREC_WINDOWS_TITLE 64-bit)
  set(PELREC_WINDOWS_SSE2 "")
else()
  set(PELREC_WINDOWS_KIND win32)
  set(PELREC_WINDOWS_TITLE 32-bit)
  set(PELREC_WINDOWS_SSE2 "\r\nThe 32-bit files need a processor with SSE2.")
endif()
set(PELREC_ZIP_DIR ${PROJECT_BINARY_DIR} CACHE PATH "Where the Windows zip is written")
set(name pelrec-${PROJECT_VERSION}-${PELREC_WINDOWS_KIND})
set(zip ${PELREC_ZIP_DIR}/${name}.zip)
set(stage ${PROJECT_BINARY_DIR}/zip)

set(PELREC_WINDOWS_COMMAND_LINE "")
set(targets pelrec)
set(programs $<TARGET_FILE:pelrec>)
set(staged ${name}/pelrec.dll)
set(texts ${stage}/text/README.txt ${stage}/text/LICENSE.txt ${stage}/text/NOTICES.txt)
if(TARGET pelrec_command)
  set(PELREC_WINDOWS_COMMAND_LINE "  pelrec.exe    the command: pelrec --help tells its verbs\r\n  MANUAL.txt    the command's manual\r\n")
  list(APPEND targets pelrec_command)
  list(APPEND programs $<TARGET_FILE:pelrec_command>)
  list(APPEND staged ${name}/pelrec.exe)
  # The manual page as plain text, rendered here.
  find_program(GROFF groff REQUIRED)
  add_custom_command(OUTPUT ${stage}/text/MANUAL.txt
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DPAGE=${PROJECT_BINARY_DIR}/cli/pelrec.1
            -DTEXT=${stage}/text/MANUAL.txt -P ${CMAKE_CURRENT_LIST_DIR}/manual_text.cmake
    DEPENDS ${PROJECT_BINARY_DIR}/cli/pelrec.1 ${CMAKE_CURRENT_LIST_DIR}/manual_text.cmake
    VERBATIM)
  list(APPEND texts ${stage}/text/MANUAL.txt)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-README.txt ${stage}/text/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${stage}/text/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

# The notices of what is linked into the binaries, as Debian ships them with
# the packages built from: CLI11 (BSD-3, the command), the mingw-w64 runtime
# and winpthreads, zlib (the command) and GCC's runtime libraries.
set(notices
  "CLI11, the command's parser of its command line|/usr/share/doc/libcli11-dev/copyright"
  "The mingw-w64 runtime and winpthreads, in every binary|/usr/share/doc/mingw-w64-${CMAKE_SYSTEM_PROCESSOR}-dev/copyright"
  "zlib, the command's CRC-32|/usr/share/doc/libz-mingw-w64/copyright"
  "GCC's runtime libraries (libgcc, libstdc++), in every binary, under the GCC Runtime Library Exception|/usr/share/doc/gcc-mingw-w64-base/copyright")
string(REPLACE "x86_64" "x86-64" notices "${notices}")
set(text "The binaries of this folder contain code of the projects below, whose\n"
         "licences ask that their notices go with them. Each notice is the\n"
         "copyright file of the Debian package the code was built from.\n")
foreach(notice IN LISTS notices)
  string(REPLACE "|" ";" notice "${notice}")
  list(GET notice 0 title)
  list(GET notice 1 file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: its package holds the notice the zip must carry")
  endif()
  file(READ ${file} body)
  string(APPEND text "\n==== ${title}\n(${file})\n\n${body}")
endforeach()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${stage}/text/NOTICES.in "${text}")
file(COPY_FILE ${stage}/text/NOTICES.in ${stage}/text/NOTICES.txt ONLY_IF_DIFFERENT)

add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/${name}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${name}
  COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${PROJECT_BINARY_DIR}/library/pelrec.lib
          ${PROJECT_SOURCE_DIR}/library/pelrec.def ${PROJECT_SOURCE_DIR}/include/pelrec.h
          ${texts} ${stage}/${name}
  COMMAND ${CMAKE_STRIP} --strip-unneeded ${staged}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${name}
  WORKING_DIRECTORY ${stage}
  DEPENDS ${targets} pelrec_import_library ${PROJECT_BINARY_DIR}/library/pelrec.lib
          ${PROJECT_SOURCE_DIR}/library/pelrec.def ${PROJECT_SOURCE_DIR}/include/pelrec.h ${texts}
  COMMENT "Writing ${zip}"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${zip})

# What a user unpacks, and that its text files end their lines in CR LF.
if(BUILD_TESTING)
  set(listed ${staged} ${name}/pelrec.lib ${name}/pelrec.def ${name}/pelrec.h ${name}/README.txt
             ${name}/LICENSE.txt ${name}/NOTICES.txt)
  if(TARGET pelrec_command)
    list(APPEND listed ${name}/MANUAL.txt)
  endif()
  string(REPLACE ";" "|" listed "${listed}")
  add_test(NAME windows.zip_holds_the_release
    COMMAND ${CMAKE_COMMAND} -DZIP=${zip} -DFILES=${listed} -DWORK=${PROJECT_BINARY_DIR}/zip/check
            -DHEADER=${PROJECT_SOURCE_DIR}/include/pelrec.h -DVERSION=${PROJECT_VERSION}
            -DOBJCOPY=${CMAKE_OBJCOPY}
            -P ${CMAKE_CURRENT_LIST_DIR}/check_windows_zip.cmake)
endif()
