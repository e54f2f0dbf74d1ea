# The install rule's bundle marker (cmake/write_bundle_marker.cmake), run on real folders in WORK:
# a folder of the program's own gets it, listing what the install put there and what an earlier
# install's marker listed; a folder that holds other files, where the files go or where the
# program will live, never does.
file(REMOVE_RECURSE "${WORK}")
set(IDENTIFIER "app.brelm.test")

# An install of bin/brelm and share/icon.png into `destination`, for the program at `prefix`.
function(expect_install name destination prefix expected_marker)
  set(FOLDER "${destination}")
  set(PREFIX "${prefix}")
  set(INSTALL_STEP first)
  include("${SCRIPT}")
  set(INSTALLED_FILES "${destination}/bin/brelm" "${destination}/share/icon.png")
  foreach(installed IN LISTS INSTALLED_FILES)
    file(WRITE "${installed}" "")
  endforeach()
  set(INSTALL_STEP last)
  include("${SCRIPT}")
  set(marker "${destination}/${IDENTIFIER}.bundle")
  set(got "no marker")
  if(EXISTS "${marker}")
    file(READ "${marker}" got)
  endif()
  if(NOT got STREQUAL expected_marker)
    message(FATAL_ERROR "${name}: the marker is\n${got}\nexpected\n${expected_marker}")
  endif()
endfunction()

file(MAKE_DIRECTORY "${WORK}/empty" "${WORK}/shared/share/otherapp" "${WORK}/marked/bin")
file(WRITE "${WORK}/hidden/.cache" "")
file(WRITE "${WORK}/marked/${IDENTIFIER}.bundle" "${IDENTIFIER}\nlib/plugin.so\nshare/icon.png\n")
file(WRITE "${WORK}/marked/lib/plugin.so" "")

set(installed "${IDENTIFIER}\nbin/brelm\nshare/icon.png\n")
expect_install("a new folder" "${WORK}/new" "${WORK}/new" "${installed}")
expect_install("an empty folder" "${WORK}/empty" "${WORK}/empty" "${installed}")
expect_install("the program's bundle again" "${WORK}/marked" "${WORK}/marked"
               "${IDENTIFIER}\nbin/brelm\nlib/plugin.so\nshare/icon.png\n")
expect_install("a shared prefix" "${WORK}/shared" "${WORK}/shared" "no marker")
expect_install("a prefix with a hidden file" "${WORK}/hidden" "${WORK}/hidden" "no marker")
expect_install("a package for a shared prefix" "${WORK}/package/usr" "${WORK}/shared" "no marker")
expect_install("a package for a new prefix" "${WORK}/package/opt" "${WORK}/nowhere" "${installed}")
