# SPDX-License-Identifier: MIT
# Debian packages, one for each install component (tools/build.sh package):
# libpelrec1 (runtime), libpelrec-dev (dev) and pelgrin (app).
set(PELGRIN_PACKAGE_MAINTAINER "the pelgrin authors <maintainers@pelgrin.org>"
    CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelgrin)
set(CPACK_PACKAGE_VENDOR "the pelgrin authors")
set(CPACK_PACKAGE_CONTACT "${PELGRIN_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL runtime dev)
if(PELGRIN_BUILD_APP)
  list(APPEND CPACK_COMPONENTS_ALL app)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libpelrec1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "ROM image conversion library
The pelrec library converts ROM images between raw binary files, Intel HEX
and Motorola S-records. Each of its four C calls (b2h, h2b, m2h, h2m) converts
one whole file into another and returns a small result code.

Intel HEX output uses extended segment address records above 64 KiB,
S-record output 24-bit S2 records; addresses are limited to 1 MiB.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libpelrec-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_DEV_DESCRIPTION "ROM image conversion library - development files
The pelrec library converts ROM images between raw binary files, Intel HEX
and Motorola S-records.

This package holds what building against it needs: the header pelrec.h, the
libpelrec.so link, the pkg-config file pelrec.pc and the CMake package
pelrec (find_package(pelrec CONFIG), target pelrec::pelrec).")

set(CPACK_DEBIAN_APP_PACKAGE_NAME pelgrin)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION electronics)
set(CPACK_COMPONENT_APP_DEPENDS runtime)
# The metric twins of the fonts the window is designed with (app/startup.cpp
# maps the designed names to them). Without them the window still shows every
# caption whole, in smaller type where a fallback font is wider.
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS "fonts-liberation | fonts-liberation2, fonts-ipafont-gothic")
set(CPACK_COMPONENT_APP_DESCRIPTION "ROM image converter for firmware work
pelgrin converts ROM images between raw binary files, Intel HEX and Motorola
S-records, for people who burn and debug firmware.

Its one window takes the input and output files, the format of each and the
size of the ROM, from 16 KiB to 1 MiB, and says whether the conversion
succeeded. The command pelrec does the same conversions from scripts and
build pipelines, and shows and checks the records of a file.")

# The runtime package's control files beyond shlibs: the ldconfig trigger, and
# the four exports with the first packaged version that has them, which
# dpkg-shlibdeps reads for the programs built against the library.
configure_file(${CMAKE_CURRENT_LIST_DIR}/symbols.in ${PROJECT_BINARY_DIR}/packaging/symbols @ONLY)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/triggers ${PROJECT_BINARY_DIR}/packaging/symbols)

# Debian's per-package documents (copyright, changelog) and compressed manual
# pages are added to each package's staging tree, not to a plain install.
set(CPACK_PELGRIN_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PELGRIN_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_PELGRIN_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/drop_ldconfig_scripts.cmake)

include(CPack)
