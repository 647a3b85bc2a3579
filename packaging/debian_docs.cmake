# SPDX-License-Identifier: MIT
# Run by CPack on the staged files of the packages before it builds them: gives
# each package its usr/share/doc/<package>/copyright and changelog.gz, drops
# the compilers' notes from its binaries and compresses its manual pages, as
# Debian's own tools do for a plain install tree. A plain `cmake --install`
# gets none of this.
set(prefix ${CPACK_PACKAGING_INSTALL_PREFIX})

# The copyright file in Debian's machine-readable form, made from LICENSE.
file(READ ${CPACK_PELGRIN_LICENSE} license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${license}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE ".*\n\n(Permission is hereby granted)" "\\1" terms "${license}")
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
set(copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pelgrin

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")

# One entry for this version, dated at packaging time (or SOURCE_DATE_EPOCH).
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog "pelgrin (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Version ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")

# As dh_compress does: no name or time in the header, so the bytes repeat.
function(gzip_in_place file)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# CPack's strip keeps the compilers' version strings (.comment); Debian's
# drops them too.
function(drop_comment_sections root)
  file(GLOB_RECURSE files ${root}/*)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      execute_process(COMMAND ${CPACK_PELGRIN_STRIP} --remove-section=.comment ${file}
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
endfunction()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component})
  set(doc ${root}${prefix}/share/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  file(WRITE ${doc}/copyright "${copyright}")
  file(WRITE ${doc}/changelog "${changelog}")
  gzip_in_place(${doc}/changelog)
  drop_comment_sections(${root})
  file(GLOB_RECURSE pages ${root}${prefix}/share/man/*.[1-9])
  foreach(page IN LISTS pages)
    gzip_in_place(${page})
  endforeach()
endforeach()

# Programs in the app package need the runtime package's library; its
# dependency is declared between the components, so shlibdeps only has to find it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_TEMPORARY_DIRECTORY}/runtime${prefix}/${CPACK_PELGRIN_LIBDIR})
