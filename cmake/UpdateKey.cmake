# brelm_update_key(<folder> <variable>)
# A minisign key pair for the test and demo builds of the program, made once in <folder> (in the
# build tree, never in the repository) when the build is configured: the program carries the public
# key compiled in, so it must exist before the program is built. Sets <variable> to the public-key
# file in standard Base64, the form of the UPDATE_PUBKEY setting; the secret key is
# <folder>/release.key, with no password.
include_guard(GLOBAL)
include(Minisign)

function(brelm_update_key folder variable)
  set(public_key "${folder}/release.pub")
  if(NOT EXISTS "${public_key}")
    file(MAKE_DIRECTORY "${folder}")
    execute_process(
      COMMAND "${BRELM_MINISIGN}" -G -W -f -p "${public_key}" -s "${folder}/release.key"
      RESULT_VARIABLE failed OUTPUT_QUIET)
    if(failed)
      message(FATAL_ERROR "minisign could not make the update key in ${folder}")
    endif()
  endif()
  execute_process(COMMAND base64 -w0 "${public_key}" OUTPUT_VARIABLE encoded RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "base64 could not read ${public_key}")
  endif()
  set(${variable} "${encoded}" PARENT_SCOPE)
endfunction()

# brelm_update_programs(<name> <key folder> [settings as for brelm_settings]): <name>-0.3.0 and
# <name>-0.4.0, the program at the release it is and at the release that replaces it, both with the
# update key of <key folder>, for tests and benchmarks that install one over the other.
function(brelm_update_programs name key_folder)
  brelm_update_key("${key_folder}" pubkey)
  foreach(version IN ITEMS 0.3.0 0.4.0)
    brelm_program(${name}-${version} ${ARGN} VERSION ${version} UPDATE_PUBKEY "${pubkey}")
  endforeach()
endfunction()
