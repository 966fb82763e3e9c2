# Helpers shared by every folder's CMakeLists.txt. Sources are found by glob (re-checked at each
# build), so adding a class never means editing a build file.

set(VIMMERA_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter)
# GCC 12 reports std::string and std::variant internals at -O2 and above (false positives in the
# standard library's own inline code), which would make optimised builds fail on -Werror.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VIMMERA_WARNINGS -Wno-maybe-uninitialized -Wno-restrict -Wno-stringop-overflow)
endif()

# One static library: every .cpp below each DIR given (a library may span several folders, and a
# folder may be split between libraries by naming its sub-folders).
function(vimmera_library name)
  set(_sources)
  foreach(_dir ${ARGN})
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS "${_dir}/*.cpp")
    list(APPEND _sources ${_found})
  endforeach()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VIMMERA_WARNINGS})
endfunction()

# One GoogleTest program per top-level folder: every .cpp below DIR, run through ctest one test
# case per process so that ctest -j spreads them over the cores.
function(vimmera_test name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_executable(${name} ${_sources})
  target_compile_options(${name} PRIVATE ${VIMMERA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} vimmera_test_support vimmera_build_paths GTest::gtest GTest::gmock)
  vimmera_discover_tests(${name} "VIMMERA_TEST=1;VIMMERA_SPEECH=fake")
endfunction()

# The longest test programs run whole, in seconds on the optimised build beside the rest of its
# suite (2027-01-01, a loaded 15-core machine). ctest starts a test of higher cost first, so these
# begin before the stand-in runs (cost 1000) and the shorter programs.
set(VIMMERA_WHOLE_SECONDS radio_tests 620 settings_tests 270 platform_tests 220 channels_tests 190
    podcasts_tests 180 system_tests 170 UniversalQueuemark_tests 165 youtube_tests 155 vaz_tests 140
    accounts_tests 130)

# A test program's tests, under ctest in two ways. Label "each": every test case in a process of
# its own, so that ctest -j spreads them over the cores (make test). Label "whole": the program
# once, all its tests in one process in a shuffled order (make test-release), which finds a test
# that leaves state behind for another and saves starting a process per test; GTEST_RANDOM_SEED
# in the environment picks the order, and the program prints the seed it used (scripts/run-whole
# prints the failed tests' lines last). ENVIRONMENT is the
# tests' environment as a list.
# No test binds a fixed port (each takes port 0, or one it holds itself), so any two run side by
# side, also beside another test run on the machine.
# A program that does not yet pass whole (tests of it still leave state behind for others) keeps
# one test per process in both suites: its tests are labelled "single" and it has no whole test.
set(VIMMERA_NOT_YET_WHOLE)
function(vimmera_discover_tests name environment)
  if(name IN_LIST VIMMERA_NOT_YET_WHOLE)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 LABELS single ENVIRONMENT "${environment}")
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 LABELS each ENVIRONMENT "${environment}")
  add_test(NAME ${name}.whole COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-whole $<TARGET_FILE:${name}> --gtest_shuffle)
  # The longer programs start first, so that a long one is not left to run alone at the end: its
  # seconds below when measured, else its sources stand in for its running time.
  list(FIND VIMMERA_WHOLE_SECONDS ${name} _at)
  if(_at GREATER_EQUAL 0)
    math(EXPR _at "${_at} + 1")
    list(GET VIMMERA_WHOLE_SECONDS ${_at} _cost)
  else()
    get_target_property(_sources ${name} SOURCES)
    list(LENGTH _sources _cost)
  endif()
  math(EXPR _cost "${_cost} * 10")
  set_tests_properties(${name}.whole PROPERTIES TIMEOUT 1800 LABELS whole COST ${_cost}
    ENVIRONMENT "${environment}")
endfunction()

# The tests of a library that sits in a folder of its own but shares a test program, with its fixtures,
# with the library below it (tests/apps/settings in settings_tests): every .cpp below DIR.
function(vimmera_test_sources name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  target_sources(${name} PRIVATE ${_sources})
endfunction()

# A test or benchmark that runs screens over the demo channels' bundle laid on a copy of the
# program's resources (the main menu's tests, start-up, the touch-pad remote's end-to-end case).
function(vimmera_uses_demo_bundle target)
  target_link_libraries(${target} PRIVATE vimmera_build_paths)
  if(TARGET placeholders)
    add_dependencies(${target} placeholders)
  endif()
endfunction()
