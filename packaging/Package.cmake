# The Debian package: `cmake --build build --target package` writes specexport_<version>_<arch>.deb.
# Its files are the install rules of app/, cli/ and packaging/.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME specexport)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${SPECEXPORT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPECEXPORT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bill of quantities from Excel workbooks to estimate XML")
set(CPACK_PACKAGE_DESCRIPTION
    "Turns bills of quantities kept in .xlsx and .xls workbooks into the
estimate XML that estimating systems import, without a spreadsheet
application. The package holds the window (specexport), which maps the
columns of a sheet and shows what each row becomes, and the command-line
tool (specexport-cli) for batch work and for price-base files: price
lists, rate books and resource documents.")
# The libraries the programs link are found by dpkg-shlibdeps. Qt loads its platform, image and
# translation files at run time, where no linker sees them: those are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n")
include(CPack)
