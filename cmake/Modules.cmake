# One static library per folder of engine/ and game/, one test program per folder of tests/.
# A folder's CMakeLists.txt calls these with the targets it depends on; sources are globbed.

set(VANTU_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false positives inside the standard library at -O2 for these two.
  list(APPEND VANTU_WARNINGS -Wno-maybe-uninitialized -Wno-dangling-reference -Wno-stringop-overflow)
endif()
set(VANTU_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

function(vantu_flags target)
  target_compile_options(${target} PRIVATE ${VANTU_WARNINGS})
  target_compile_definitions(${target} PRIVATE VANTU_RESOURCE_DIR="${VANTU_RESOURCE_DIR}")
  if(VANTU_FUZZ)
    # clang 14 cannot instrument coroutines for -fsanitize=function; the rest of undefined stays.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                           -fno-omit-frame-pointer)
  elseif(VANTU_SANITIZE)
    target_compile_options(${target} PRIVATE ${VANTU_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${VANTU_SANITIZER_FLAGS})
  endif()
endfunction()

# vantu_module(NAME DEPS a b c): a static library of every .cpp in the calling folder (recursive).
function(vantu_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  else()
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    vantu_flags(${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY VANTU_MODULES ${name})
endfunction()

# vantu_link_whole(TARGET lib...): links every object of the given project libraries into TARGET, so
# registrations made at static initialisation (resets, installers, component factories, commands)
# are never dropped by the linker for lack of a reference. The libraries still link normally too.
function(vantu_link_whole target)
  set(files "")
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      get_target_property(kind ${lib} TYPE)
      if(kind STREQUAL "STATIC_LIBRARY")
        list(APPEND files "$<TARGET_FILE:${lib}>")
        add_dependencies(${target} ${lib})
      endif()
    endif()
  endforeach()
  if(files)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
  endif()
endfunction()

# vantu_link_all(TARGET): vantu_link_whole with every module of engine/ and game/.
function(vantu_link_all target)
  get_property(modules GLOBAL PROPERTY VANTU_MODULES)
  vantu_link_whole(${target} ${modules})
endfunction()

# vantu_test(NAME DEPS a b c): a GoogleTest program of every .cpp in the calling folder.
function(vantu_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_DEPS} vantu_test_support GTest::gtest GTest::gmock)
  vantu_link_whole(${name} ${T_DEPS})
  vantu_flags(${name})
  target_compile_definitions(${name} PRIVATE VANTU_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY VANTU_TESTS_LIST ${name})
endfunction()
