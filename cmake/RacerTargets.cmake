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
# (and everything they need).
function(racer_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  racer_link_whole(${name} ${ARGN})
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
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${env}")
  # The whole suite once more in one process, in a random order: a test that
  # leans on what another left behind (process-wide state, object ids) shows
  # here, where one process per test hides it. The seed is in the output.
  add_test(NAME ${name}.Shuffled COMMAND ${name} --gtest_shuffle)
  set_tests_properties(${name}.Shuffled PROPERTIES ENVIRONMENT "${env}")
endfunction()
