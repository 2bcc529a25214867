# `cmake --install` and `make package`: the programs in bin/, the shipped
# files in share/gibomer/ (the program finds them from its own folder as
# ../share/gibomer, so these two stay side by side), the desktop entry, the
# icon and the licence. Nothing of a school's is installed: its data folder
# is the per-user folder.
install(TARGETS gibomer gibomer-cli gibomer-norms RUNTIME DESTINATION bin)
install(DIRECTORY ${GIBOMER_PROGRAM_DIR}/ DESTINATION share/gibomer)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/gibomer.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/gibomer.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/gibomer-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME gibomer.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/gibomer)

# The .deb depends on the Debian packages that running needs, the same list
# that scripts/setup.sh installs for `make run`.
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/packages/run.txt GIBOMER_RUN_PACKAGES REGEX "^[^#]")
list(JOIN GIBOMER_RUN_PACKAGES ", " GIBOMER_DEB_DEPENDS)

set(GIBOMER_MAINTAINER "Gibomer <gibomer@example.org>" CACHE STRING "The .deb's maintainer")
set(CPACK_PACKAGE_NAME gibomer)
set(CPACK_PACKAGE_VENDOR Gibomer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Letni rezultati meritev telesne pripravljenosti učencev šole")
set(CPACK_PACKAGE_CONTACT ${GIBOMER_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${GIBOMER_DEB_DEPENDS})
# Opens the written workbooks in the spreadsheet program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
# CPack puts the summary above this text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Gibomer hrani rezultate letnih meritev telesne pripravljenosti učencev
šole, iz njih izračuna T-vrednosti in jih prikaže v analizah, grafih in
natisnjenih poročilih. Podatki šole so v mapi uporabnika
(~/.local/share/Gibomer).")
include(CPack)
