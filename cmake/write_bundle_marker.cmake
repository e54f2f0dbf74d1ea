# Writes the bundle marker "<IDENTIFIER>.bundle" into FOLDER: the program replaces its installed
# folder with an update only when that folder carries the marker of its own bundle identifier and
# holds nothing but the files the marker lists. The marker's first line is the identifier, each
# further line one file of the bundle (anything but a folder) relative to FOLDER, sorted.
#
#   cmake -D FOLDER=<folder> -D IDENTIFIER=<identifier> -P write_bundle_marker.cmake
#
# lists every file in FOLDER. The install rules of brelm_install_program() include it twice, with
# PREFIX, the folder the program lives in once installed (FOLDER is that folder under DESTDIR, when
# a package is made). INSTALL_STEP "first", before anything is installed, decides whether the
# prefix becomes the program's bundle: only a folder of the program's own, one that is new or empty
# before the install, or that already carries the marker, both where the files go and where the
# program will live. A prefix that other programs share (/usr, ~/.local) is never marked, so the
# program installed there never replaces it, and their files with it. INSTALL_STEP "last" then
# writes the marker, listing the files this install put under the prefix (INSTALLED_FILES, full
# paths) with those that an earlier install's marker listed.
set(marker_name "${IDENTIFIER}.bundle")
set(marker "${FOLDER}/${marker_name}")

function(brelm_own_folder folder result)
  set(${result} TRUE PARENT_SCOPE)
  if(NOT EXISTS "${folder}/${marker_name}")
    file(GLOB present LIST_DIRECTORIES true "${folder}/*")
    if(present)
      set(${result} FALSE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# Writes the marker listing `files` (relative to FOLDER), without the marker itself.
function(brelm_write_marker files)
  list(REMOVE_ITEM files "${marker_name}")
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  string(REPLACE ";" "\n" lines "${IDENTIFIER};${files}")
  message(STATUS "Installing: ${marker}")
  file(WRITE "${marker}" "${lines}\n")
endfunction()

if(INSTALL_STEP STREQUAL "first")
  brelm_own_folder("${FOLDER}" own_destination)
  brelm_own_folder("${PREFIX}" own_prefix)
  if(own_destination AND own_prefix)
    set(BRELM_BUNDLE_${IDENTIFIER} TRUE)
  else()
    set(BRELM_BUNDLE_${IDENTIFIER} FALSE)
    message(STATUS "Not marked as the program's bundle: ${PREFIX} holds other files, so the "
                   "program installed there does not update itself")
  endif()
elseif(INSTALL_STEP STREQUAL "last")
  if(BRELM_BUNDLE_${IDENTIFIER})
    set(files)
    if(EXISTS "${marker}")
      file(STRINGS "${marker}" files)
      list(POP_FRONT files)
    endif()
    string(LENGTH "${FOLDER}/" folder_length)
    foreach(installed IN LISTS INSTALLED_FILES)
      string(FIND "${installed}" "${FOLDER}/" at)
      if(at EQUAL 0)
        string(SUBSTRING "${installed}" ${folder_length} -1 relative)
        list(APPEND files "${relative}")
      endif()
    endforeach()
    brelm_write_marker("${files}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${marker}")
  endif()
else()
  cmake_policy(SET CMP0009 NEW)  # a link to a folder is a file of the bundle, not walked into
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${FOLDER}" "${FOLDER}/*")
  brelm_write_marker("${files}")
endif()
