# Helpers shared by every module's CMakeLists.txt.

if(SNARLIX_WEB)
  include(cmake/SnarlixWeb.cmake)
else()
  find_package(PkgConfig REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(glm REQUIRED)
  find_package(fmt REQUIRED)
  find_package(GTest REQUIRED)
  find_package(SQLite3 REQUIRED)
endif()

set(SNARLIX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(SNARLIX_WERROR)
  list(APPEND SNARLIX_WARNINGS -Werror)
endif()

# snarlix_module(NAME SOURCES... [DEPS targets...])
# A static library snarlix_<NAME> from the listed sources (or every .cpp of the folder when none
# are listed). Headers are included as "platform/scene/scene.h", "game/..." from src/.
function(snarlix_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(snarlix_${name} STATIC ${M_SOURCES})
  target_include_directories(snarlix_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(snarlix_${name} PRIVATE ${SNARLIX_WARNINGS})
  target_compile_definitions(snarlix_${name} PUBLIC SNARLIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(snarlix_${name} PUBLIC ${M_DEPS})
  set_property(GLOBAL APPEND PROPERTY SNARLIX_ALL_MODULES snarlix_${name})
endfunction()

# snarlix_test(NAME SOURCES... DEPS targets...)
# A GoogleTest executable registered with ctest (tests discovered at run time, so a crash in one
# test names that test).
function(snarlix_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # "tests/support/..."
  target_compile_options(${name} PRIVATE ${SNARLIX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# snarlix_shots(NAME SOURCES...)
# A program that takes screenshots of the real game's windows for people to look at (desktop
# builds only; not a test): the game, its assets folder and tests/support/shot_session.h.
function(snarlix_shots name)
  if(NOT SNARLIX_DESKTOP OR NOT TARGET snarlix_render)
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${SNARLIX_WARNINGS})
  target_compile_definitions(${name} PRIVATE SNARLIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE snarlix_app)
endfunction()
