# Writes the bundle marker "<IDENTIFIER>.bundle" into FOLDER: the program replaces its installed
# folder with an update only when that folder carries the marker of its own bundle identifier.
#
#   cmake -D FOLDER=<folder> -D IDENTIFIER=<identifier> -P write_bundle_marker.cmake
#
# An install rule includes it with ONLY_OWN_FOLDER set, and with PREFIX, the folder the program
# lives in once installed (FOLDER is that folder under DESTDIR, when a package is made). The marker
# then goes only into a folder of the program's own: one that is new or empty before the install,
# or that already carries the marker, both where the files go and where the program will live. A
# prefix that other programs share (/usr, ~/.local) is never marked, so the program installed there
# never replaces it, and their files with it.
function(brelm_own_folder folder result)
  set(${result} TRUE PARENT_SCOPE)
  if(NOT EXISTS "${folder}/${IDENTIFIER}.bundle")
    file(GLOB present LIST_DIRECTORIES true "${folder}/*")
    if(present)
      set(${result} FALSE PARENT_SCOPE)
    endif()
  endif()
endfunction()

if(ONLY_OWN_FOLDER)
  brelm_own_folder("${FOLDER}" own_destination)
  brelm_own_folder("${PREFIX}" own_prefix)
  if(NOT own_destination OR NOT own_prefix)
    message(STATUS "Not marked as the program's bundle: ${PREFIX} holds other files, so the "
                   "program installed there does not update itself")
    return()
  endif()
endif()
set(marker "${FOLDER}/${IDENTIFIER}.bundle")
message(STATUS "Installing: ${marker}")
file(WRITE "${marker}" "${IDENTIFIER}\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${marker}")
