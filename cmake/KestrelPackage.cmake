# The Debian package of a Linux build, made by CPack (scripts/package): kestrel and kestrel-cli
# in /usr/bin, the .desktop file, the icon in the hicolor theme and the manual page, as the
# install rules of src/qt and src/cli place them. Its dependencies are computed from the
# binaries by dpkg-shlibdeps.
if(WIN32)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestrel")
set(CPACK_PACKAGE_CONTACT "Kestrel <kestrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pictures of Siemens phone firmware: extract, build, convert")
set(CPACK_PACKAGE_DESCRIPTION
  "Kestrel opens a fullflash of a Siemens phone (C75, CX70, CX75, E71, EL71, S65, S75), extracts
its pictures as GPF or GPF2 files, builds a new picture table and picture block from them and
converts SPC3 patches, GPF, GPF2, BMP and PNG files. A small window with a Russian interface,
and kestrel-cli for scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these at run time, which dpkg-shlibdeps cannot see: the SVG plugin that draws the
# icon, and Qt's own texts in Russian.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE kestrel_deb_arch
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT kestrel_deb_arch)
  set(kestrel_deb_arch amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${kestrel_deb_arch})
set(CPACK_DEBIAN_FILE_NAME kestrel_${PROJECT_VERSION}_${kestrel_deb_arch}.deb)
include(CPack)
