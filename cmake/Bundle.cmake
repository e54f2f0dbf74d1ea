# brelm_bundle_folder(<target> PROGRAM <program target> IDENTIFIER <id> FOLDER <folder>
#                     EXECUTABLE <name>)
# A target that lays out a bundle of the program outside an install, as the demo's release and its
# installed copy need it: <folder>/bin/<name> (a copy of the program) and the bundle marker, which
# lists it.
include_guard(GLOBAL)

function(brelm_bundle_folder target)
  cmake_parse_arguments(ARG "" "PROGRAM;IDENTIFIER;FOLDER;EXECUTABLE" "" ${ARGN})
  set(marker "${ARG_FOLDER}/${ARG_IDENTIFIER}.bundle")
  add_custom_command(
    OUTPUT "${marker}" "${ARG_FOLDER}/bin/${ARG_EXECUTABLE}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${ARG_FOLDER}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ARG_FOLDER}/bin"
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:${ARG_PROGRAM}>"
            "${ARG_FOLDER}/bin/${ARG_EXECUTABLE}"
    COMMAND "${CMAKE_COMMAND}" -D "FOLDER=${ARG_FOLDER}" -D "IDENTIFIER=${ARG_IDENTIFIER}"
            -P "${PROJECT_SOURCE_DIR}/cmake/write_bundle_marker.cmake"
    DEPENDS ${ARG_PROGRAM} "${PROJECT_SOURCE_DIR}/cmake/write_bundle_marker.cmake"
    COMMENT "Laying out the bundle ${ARG_FOLDER}"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${marker}")
endfunction()
