# One static library per source folder. A folder with no sources yet makes no
# target, so subsystems can land one at a time.
#
# Components register themselves from static initialisers, so every object
# file of our libraries must reach the executables: our libraries never link
# each other; each executable links the closure of what it needs, whole.
function(racer_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set(deps ${ARGN})
  list(REMOVE_ITEM deps PUBLIC)
  set(own)
  foreach(dep IN LISTS deps)
    if(dep MATCHES "::")
      target_link_libraries(${name} PUBLIC ${dep})
    elseif(TARGET ${dep})
      # Headers come from the source root and system folders; the archive
      # itself is linked by the executables (racer_link_whole).
      list(APPEND own ${dep})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY RACER_DEPS_${name} ${own})
  # Every library sees the core's third-party headers.
  if(NOT name STREQUAL "engine_core")
    target_link_libraries(${name} PUBLIC glm::glm nlohmann_json::nlohmann_json fmt::fmt)
  endif()
endfunction()

function(racer_collect_existing out)
  set(result)
  foreach(t IN LISTS ARGN)
    if(TARGET ${t})
      list(APPEND result ${t})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_racer_closure out)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo lib)
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_property(deps GLOBAL PROPERTY RACER_DEPS_${lib})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(racer_link_whole target)
  _racer_closure(libs ${ARGN})
  foreach(lib IN LISTS libs)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()

# One test executable per tests/ sub-folder, linked with the libraries named
# (and everything they need). Options, after the libraries:
#   ONE_PROCESS suite...  those test suites share one process (and one ctest
#                         entry, <name>.<suite>): their fixture plays something
#                         long once in SetUpTestSuite and each test reads it.
#                         They are left out of the shuffled pass.
#   NOT_SHUFFLED pattern... gtest patterns left out of the shuffled pass: long
#                         scenarios that build everything they use afresh, so
#                         order cannot reach them, and that run on their own
#                         anyway.
function(racer_tests name dir)
  cmake_parse_arguments(PARSE_ARGV 2 opt "" "" "ONE_PROCESS;NOT_SHUFFLED")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  racer_link_whole(${name} ${opt_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE RACER_SOURCE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content"
    RACER_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Mesa's GL driver keeps allocations it never frees and is unloaded before
  # the leak check runs, so its frames cannot be matched by a suppression:
  # suites that open a GL context check memory errors but not leaks.
  set(env "")
  if(name IN_LIST RACER_GL_TEST_SUITES)
    set(env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # An entry that runs many tests in one process reports a skip as skipped
  # and a failure as failed: the test main exits with 77 when everything ran
  # passed but something skipped (a skip pattern on the output would hide a
  # failure beside it).
  set(many "${env}")
  list(APPEND many "RACER_TEST_SKIP_EXIT=77")
  set(apart "")
  foreach(suite IN LISTS opt_ONE_PROCESS)
    list(APPEND apart "${suite}.*")
    add_test(NAME ${name}.${suite} COMMAND ${name} --gtest_filter=${suite}.*)
    set_tests_properties(${name}.${suite} PROPERTIES ENVIRONMENT "${many}" SKIP_RETURN_CODE 77)
  endforeach()
  if(apart)
    list(JOIN apart ":" apart_filter)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST TEST_FILTER "-${apart_filter}"
      PROPERTIES ENVIRONMENT "${env}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${env}")
  endif()
  # The whole suite once more in one process, in a random order: a test that
  # leans on what another left behind (process-wide state, object ids) shows
  # here, where one process per test hides it. The seed is in the output. A
  # test that skips here is reported as skipped, not as a pass.
  # The one-process suites play once only, in their own entry.
  set(shuffled --gtest_shuffle)
  set(left_out ${opt_NOT_SHUFFLED})
  foreach(suite IN LISTS opt_ONE_PROCESS)
    list(APPEND left_out "${suite}.*")
  endforeach()
  if(left_out)
    list(JOIN left_out ":" left_out)
    list(APPEND shuffled "--gtest_filter=-${left_out}")
  endif()
  add_test(NAME ${name}.Shuffled COMMAND ${name} ${shuffled})
  set_tests_properties(${name}.Shuffled PROPERTIES ENVIRONMENT "${many}" SKIP_RETURN_CODE 77)
endfunction()
