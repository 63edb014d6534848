# Shared build settings and the helpers every folder uses.

add_library(kelvora_options INTERFACE)
target_compile_options(kelvora_options INTERFACE -Wall -Wextra -Wpedantic)
if(KELVORA_WERROR)
  target_compile_options(kelvora_options INTERFACE -Werror)
endif()
if(KELVORA_SANITIZE)
  target_compile_options(kelvora_options INTERFACE -fsanitize=${KELVORA_SANITIZE} -fno-omit-frame-pointer
                                                   -fno-sanitize-recover=all)
  target_link_options(kelvora_options INTERFACE -fsanitize=${KELVORA_SANITIZE})
endif()

# kelvora_library(<name> SOURCES <files...> [DEPS <targets...>])
# One static library per folder, named as the folder (e.g. Platform.Core).
function(kelvora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC kelvora_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kelvora_options ${ARG_DEPS})
  endif()
endfunction()

# kelvora_test(<name> SOURCES <files...> [DEPS <targets...>] [LABELS <labels...>])
# One GoogleTest program; its cases are discovered when ctest runs.
function(kelvora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kelvora_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120)
endfunction()

# kelvora_sources(<var> [RECURSE] [EXCLUDE <regex>]): the .cpp files of the calling folder.
function(kelvora_sources var)
  cmake_parse_arguments(ARG "RECURSE" "EXCLUDE" "" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(ARG_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(${var} ${files} PARENT_SCOPE)
endfunction()
