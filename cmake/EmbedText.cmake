# brelm_embed_text(<target> <file> <symbol>)
# Embeds <file> into <target> at build time as
#   namespace brelm::embedded { inline constexpr std::string_view <symbol> = ...; }
# declared in the generated header "embedded/<symbol>.hpp" (on <target>'s include path). Edits to
# the file rebuild the header. The text is written as hex escapes with an explicit length, so any
# byte (quotes, backslashes, NUL, a raw-string delimiter) survives unchanged.
#
# Run with -P, this same file generates one header (BRELM_EMBED_INPUT, BRELM_EMBED_OUTPUT,
# BRELM_EMBED_SYMBOL).

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED BRELM_EMBED_OUTPUT)
  file(READ "${BRELM_EMBED_INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  # 32 bytes per source line keeps the generated file readable in a diff or a debugger (CMake's
  # regular expressions have no counted repetition, hence the loop).
  set(line_pattern "")
  foreach(i RANGE 1 32)
    string(APPEND line_pattern "\\\\x[0-9a-f][0-9a-f]")
  endforeach()
  string(REGEX REPLACE "(${line_pattern})" "\\1\"\n    \"" escaped "${escaped}")
  file(WRITE "${BRELM_EMBED_OUTPUT}.tmp"
    "// Generated from ${BRELM_EMBED_INPUT} by brelm_embed_text(); do not edit.\n"
    "#pragma once\n\n#include <string_view>\n\nnamespace brelm::embedded {\n\n"
    "inline constexpr std::string_view ${BRELM_EMBED_SYMBOL}{\n    \"${escaped}\",\n"
    "    ${byte_count}};\n\n}  // namespace brelm::embedded\n")
  # Only a changed text touches the header, so unrelated rebuilds stay incremental.
  file(COPY_FILE "${BRELM_EMBED_OUTPUT}.tmp" "${BRELM_EMBED_OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${BRELM_EMBED_OUTPUT}.tmp")
  return()
endif()

set(BRELM_EMBED_TEXT_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(brelm_embed_text target file symbol)
  if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "brelm_embed_text: `${symbol}` is not a C++ identifier")
  endif()
  get_filename_component(input "${file}" ABSOLUTE)
  set(include_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded")
  set(output "${include_dir}/embedded/${symbol}.hpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DBRELM_EMBED_INPUT=${input} -DBRELM_EMBED_OUTPUT=${output}
            -DBRELM_EMBED_SYMBOL=${symbol} -P "${BRELM_EMBED_TEXT_SCRIPT}"
    DEPENDS "${input}" "${BRELM_EMBED_TEXT_SCRIPT}"
    COMMENT "Embedding ${file} as ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
  target_include_directories(${target} PRIVATE "${include_dir}")
endfunction()
