# The browser build, configured by scripts/web.sh through emcmake.
#
# SDL2, Bullet and fmt are found in the prefixes that the script builds from
# Debian's source packages (passed as CMAKE_FIND_ROOT_PATH). The header-only
# libraries are Debian's installed headers, seen through a folder of links:
# putting /usr/include itself on the path would let the host's C library
# headers shadow the web toolchain's own.

set(RACER_WEB_DEPS "" CACHE STRING "The library prefixes scripts/web.sh built (it rebuilds when they change)")
set(RACER_WEB_SITE_DIR ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the page goes")
set(RACER_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${RACER_WEB_HEADERS})
foreach(dir glm nlohmann CLI)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "web build: /usr/include/${dir} is missing (scripts/setup.sh installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${RACER_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

function(racer_web_header_target name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${RACER_WEB_HEADERS})
endfunction()
racer_web_header_target(glm::glm)
racer_web_header_target(nlohmann_json::nlohmann_json)
find_package(fmt REQUIRED CONFIG)

find_package(SDL2 REQUIRED CONFIG)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()
find_package(Bullet REQUIRED)

# Every object file of our libraries must reach the executable (components
# register themselves); CMake knows no whole-archive linking for this
# platform, though its linker does.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The game raises typed failures and catches some of them: exceptions on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The game executable as a page: index.html, index.js, index.wasm and
# index.data (the content and the font) in build/web/.
function(racer_web_site target)
  set(site ${CMAKE_SOURCE_DIR}/web)
  set(font /usr/share/fonts/truetype/dejavu)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME index SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${RACER_WEB_SITE_DIR})
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web -sMINIFY_HTML=0
    # A main that returns (a wrong flag, broken content) ends the game, and
    # the page says so, instead of waiting for a first frame forever.
    -sEXIT_RUNTIME=1
    -lidbfs.js
    # SDL's web audio calls these page functions, which its own port would
    # have brought along.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${site}/library-functions.txt
    --shell-file ${site}/shell.html
    --pre-js ${site}/pre.js
    --js-library ${site}/library.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--exclude-file *.md"
    "SHELL:--preload-file ${font}/DejaVuSans.ttf@${font}/DejaVuSans.ttf"
    "SHELL:--preload-file ${font}/DejaVuSans-Bold.ttf@${font}/DejaVuSans-Bold.ttf")
  # The data package is made at link time: a changed content file links again.
  file(GLOB_RECURSE content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${site}/shell.html ${site}/pre.js ${site}/library.js ${site}/library-functions.txt ${content})
  # The page's other files sit beside it, and the service worker names the
  # build after all of them (web/stamp.mjs).
  find_program(RACER_NODE NAMES node nodejs REQUIRED)
  set(beside ${site}/boot.js ${site}/icon.svg ${site}/icon-192.png ${site}/icon-512.png ${site}/icon-maskable-512.png
      ${site}/manifest.webmanifest)
  add_custom_command(OUTPUT ${RACER_WEB_SITE_DIR}/sw.js ${RACER_WEB_SITE_DIR}/build.json
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${beside} ${RACER_WEB_SITE_DIR}
    COMMAND ${RACER_NODE} ${site}/stamp.mjs ${RACER_WEB_SITE_DIR}
    DEPENDS ${target} ${beside} ${site}/sw.js ${site}/stamp.mjs
    COMMENT "Naming the browser build and writing its service worker"
    VERBATIM)
  add_custom_target(${target}_site ALL DEPENDS ${RACER_WEB_SITE_DIR}/sw.js)
endfunction()
