# The browser build (emcmake cmake ..., see `make web`): what stands in for the desktop's packages.
#
# Debian's emscripten has its own sysroot and cannot see /usr/include (glibc's headers would clash
# with its libc). The header-only libraries we use are made visible one folder at a time, through
# links in the build tree, and given the target names find_package gives them on the desktop.

set(SNARLIX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${SNARLIX_HOST_HEADERS})
foreach(lib glm nlohmann stb fmt)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${SNARLIX_HOST_HEADERS}/${lib} SYMBOLIC)
endforeach()

function(snarlix_header_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${SNARLIX_HOST_HEADERS})
endfunction()
snarlix_header_library(glm::glm)
snarlix_header_library(nlohmann_json::nlohmann_json)
snarlix_header_library(fmt::fmt)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)

# Exceptions carry the game's data errors to the one-line reports, as on the desktop.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
