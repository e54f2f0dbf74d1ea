# The install rule's bundle marker (cmake/write_bundle_marker.cmake), run on real folders in WORK:
# a folder of the program's own gets it; a folder that holds other files, where the files go or
# where the program will live, never does.
file(REMOVE_RECURSE "${WORK}")
set(IDENTIFIER "app.brelm.test")
set(ONLY_OWN_FOLDER ON)

function(expect_install name destination prefix marked)
  set(FOLDER "${destination}")
  set(PREFIX "${prefix}")
  include("${SCRIPT}")
  if(EXISTS "${destination}/${IDENTIFIER}.bundle")
    set(got TRUE)
  else()
    set(got FALSE)
  endif()
  if(NOT got STREQUAL marked)
    message(FATAL_ERROR "${name}: marked is ${got}, expected ${marked}")
  endif()
endfunction()

file(MAKE_DIRECTORY "${WORK}/empty" "${WORK}/shared/share/otherapp" "${WORK}/marked/bin")
file(WRITE "${WORK}/hidden/.cache" "")
file(WRITE "${WORK}/marked/${IDENTIFIER}.bundle" "")

expect_install("a new folder" "${WORK}/new" "${WORK}/new" TRUE)
expect_install("an empty folder" "${WORK}/empty" "${WORK}/empty" TRUE)
expect_install("the program's bundle again" "${WORK}/marked" "${WORK}/marked" TRUE)
expect_install("a shared prefix" "${WORK}/shared" "${WORK}/shared" FALSE)
expect_install("a prefix with a hidden file" "${WORK}/hidden" "${WORK}/hidden" FALSE)
expect_install("a package for a shared prefix" "${WORK}/package/usr" "${WORK}/shared" FALSE)
expect_install("a package for a new prefix" "${WORK}/package/opt" "${WORK}/nowhere" TRUE)
