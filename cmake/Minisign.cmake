# The real minisign tool drives the update-verification tests and benchmark: it makes their keys
# and signatures, and the benchmark times its verification beside ours. tools/install-deps
# installs it.
include_guard(GLOBAL)

find_program(BRELM_MINISIGN minisign)
if(NOT BRELM_MINISIGN)
  message(FATAL_ERROR "minisign was not found: the update-verification tests and benchmark sign "
                      "packages with it. Install it with: bash tools/install-deps")
endif()

add_library(brelm_minisign_tool STATIC ${PROJECT_SOURCE_DIR}/tests/support/minisign_tool.cpp)
target_include_directories(brelm_minisign_tool PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(brelm_minisign_tool PRIVATE BRELM_MINISIGN="${BRELM_MINISIGN}")
target_link_libraries(brelm_minisign_tool PRIVATE PkgConfig::SODIUM fmt::fmt)
brelm_warnings(brelm_minisign_tool)
