# Lays out the program folder of the build tree as an installation lays it
# out (bin/ and share/gibomer/ side by side): the shipped upgrade scripts,
# plausibility rules and help pages are copied, the default norm file and
# its list are generated. Nothing of a school's lives here: its data folder
# is elsewhere, so rebuilds and `make clean` never touch it.
file(GLOB BAZA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/baza/*)
file(GLOB HELP_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/*)
set(PROGRAM_FOLDER_STAMP ${CMAKE_BINARY_DIR}/program_folder.stamp)
set(NORM_COMMANDS "")
if(TARGET gibomer-norms)
  set(NORM_COMMANDS
    COMMAND gibomer-norms build ${CMAKE_SOURCE_DIR}/data/norm-model.csv ${GIBOMER_PROGRAM_DIR}/baza/Tnorme.dat
    COMMAND gibomer-norms default-list ${GIBOMER_PROGRAM_DIR}/baza/privzete-norme.txt ${GIBOMER_PROGRAM_DIR}/baza/Tnorme.dat)
  set(NORM_DEPENDS gibomer-norms ${CMAKE_SOURCE_DIR}/data/norm-model.csv)
endif()
add_custom_command(OUTPUT ${PROGRAM_FOLDER_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GIBOMER_PROGRAM_DIR}/baza ${GIBOMER_PROGRAM_DIR}/help
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${BAZA_FILES} ${GIBOMER_PROGRAM_DIR}/baza/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${HELP_FILES} ${GIBOMER_PROGRAM_DIR}/help/
  ${NORM_COMMANDS}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROGRAM_FOLDER_STAMP}
  DEPENDS ${BAZA_FILES} ${HELP_FILES} ${NORM_DEPENDS}
  COMMENT "Laying out the program folder")
add_custom_target(program_folder ALL DEPENDS ${PROGRAM_FOLDER_STAMP})
add_dependencies(gibomer program_folder)
