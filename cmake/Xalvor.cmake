# Helpers shared by every folder of the project.

# xalvor_library(NAME SOURCES... [LIBS ...]) builds a static library whose
# headers are included as "folder/file.h" from src/.
function(xalvor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# xalvor_discover_tests(TARGET LABELS label...) registers the tests of the GoogleTest
# executable TARGET with ctest, each under every label listed. gtest_discover_tests hands a
# list given in its PROPERTIES on as separate words, so that only the first label would
# stay: the labels are set by a file ctest reads after the discovered tests.
find_package(GTest REQUIRED)
include(GoogleTest)
function(xalvor_discover_tests target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

# xalvor_test(LABEL SOURCES... [LIBS ...]) builds one GoogleTest executable
# named tests_LABEL and registers its tests with ctest under LABEL.
function(xalvor_test label)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(tests_${label} ${ARG_SOURCES})
  target_link_libraries(tests_${label} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(tests_${label} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  xalvor_discover_tests(tests_${label} LABELS ${label})
endfunction()

# Adds every listed subfolder of the current folder that has a CMakeLists.txt.
macro(xalvor_add_existing)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()
