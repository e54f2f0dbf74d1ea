find_package(GTest REQUIRED)

# Conformance data lives beside the repository and is read in place, never copied in.
set(BRELM_TESTDATA_DIR "${CMAKE_SOURCE_DIR}/../shared/testdata" CACHE PATH "Shared conformance data")

# brelm_unit_test(<name> SOURCES ... LIBS ...): one GoogleTest binary per area, label `unit`.
function(brelm_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  brelm_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE BRELM_TESTDATA_DIR="${BRELM_TESTDATA_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS unit)
endfunction()

# brelm_e2e_test(<name> SOURCES ... LIBS ...): drives real windows; label `e2e`. tools/test runs
# these under Xvfb with a D-Bus session bus. The time-out only ends a hung binary: every wait inside
# is for an event, and a whole binary takes many minutes on a loaded machine.
function(brelm_e2e_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  brelm_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  # GTK and WebKit keep process-lifetime allocations that LeakSanitizer would report as leaks.
  # The suites share one display, with its window manager, keyboard focus and grabs, which each
  # takes for its own: they run one after the other.
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT 1800 RESOURCE_LOCK display ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
