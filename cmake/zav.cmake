# zav_library(NAME DEPS dep...): a static library of every .cpp in the
# calling folder. New files are picked up on the next build without editing
# any CMakeLists. A folder with no sources yet gives an interface library so
# that its dependents still link.
function(zav_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zav_program(NAME SOURCES src... DEPS dep...): a program of the suite,
# written into the suite directory.
function(zav_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZAV_SUITE_DIR})
  add_dependencies(suite ${name})
endfunction()

# zav_test(NAME DEPS dep...): one GoogleTest program of every .cpp in the
# calling folder, registered with CTest.
function(zav_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zav_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZAV_SUITE_DIR="${ZAV_SUITE_DIR}"
    ZAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZAV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# zav_fuzz_extra_sources(NAME OUT): the sources a fuzz target NAME needs
# beyond the libraries: the program sources (but main.cpp), its subfolders'
# too, of a target that reads what zav, zavsh or srcfunc reads itself.
function(zav_fuzz_extra_sources name out)
  set(program "")
  if(name STREQUAL "fuzz_zav_files")
    set(program zav)
  elseif(name STREQUAL "fuzz_zavsh_line")
    set(program zavsh)
  elseif(name STREQUAL "fuzz_function_scan")
    set(program srcfunc)
  endif()
  set(srcs "")
  if(program)
    file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/programs/${program}/*.cpp
         ${PROJECT_SOURCE_DIR}/programs/${program}/*/*.cpp)
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/programs/${program}/main.cpp)
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()
