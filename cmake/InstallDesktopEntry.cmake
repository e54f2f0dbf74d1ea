# Run by the install rules of brelm_install_program() (cmake/Packaging.cmake), at install time.

# The form of one argument in a desktop file's Exec key: quoted when it holds a character that the
# Exec rules reserve (a space in a home folder's name, say), with "%" written "%%".
function(brelm_desktop_exec_argument text out)
  string(REPLACE "%" "%%" argument "${text}")
  if(argument MATCHES "[^-A-Za-z0-9_./+,:=@%]")
    # The backslash first, so that the ones added for the others stay single.
    foreach(reserved "\\" "\"" "`" "$")
      string(REPLACE "${reserved}" "\\${reserved}" argument "${argument}")
    endforeach()
    set(argument "\"${argument}\"")
  endif()
  # Every backslash is escaped once more: a desktop file's string values are unescaped before the
  # Exec rules read them.
  string(REPLACE "\\" "\\\\" argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

# Writes <datadir>/applications/<identifier>.desktop under the prefix of this install (and
# DESTDIR), from TEMPLATE.
function(brelm_install_desktop_entry)
  cmake_parse_arguments(ARG "" "TEMPLATE;IDENTIFIER;BINDIR;EXECUTABLE;DATADIR" "" ${ARGN})
  cmake_path(ABSOLUTE_PATH ARG_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
             OUTPUT_VARIABLE bindir)
  cmake_path(ABSOLUTE_PATH ARG_DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
             OUTPUT_VARIABLE datadir)
  brelm_desktop_exec_argument("${bindir}/${ARG_EXECUTABLE}" BRELM_DESKTOP_EXEC)
  set(BRELM_DESKTOP_ICON "${ARG_IDENTIFIER}")
  # GTK names the program's windows' WM_CLASS after the executable.
  set(BRELM_DESKTOP_WM_CLASS "${ARG_EXECUTABLE}")

  set(destination "$ENV{DESTDIR}${datadir}/applications/${ARG_IDENTIFIER}.desktop")
  message(STATUS "Installing: ${destination}")
  configure_file("${ARG_TEMPLATE}" "${destination}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
