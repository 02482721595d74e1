# Run at install time: writes one file generated from a template, with
# @PROGRAM_FOLDER@ replaced by the installed program folder, below the prefix.
# Arguments: TEMPLATE, DESTINATION (relative to the prefix), NAME, PROGRAM_DIR
# (relative to the prefix).
set(PROGRAM_FOLDER "${CMAKE_INSTALL_PREFIX}/${PROGRAM_DIR}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${DESTINATION}/${NAME}")
configure_file("${TEMPLATE}" "${target}" @ONLY)
message(STATUS "Installing: ${target}")
