# One way to register tests: every *Test.cpp in a folder becomes its own executable, so a
# failing or crashing suite never hides the others.
include_guard(GLOBAL)

# quenlark_add_test_folder(<folder> LIBRARIES <library>... [NEEDS <target>...] [DISPLAY] [MAIN <library>])
# LIBRARIES: the library of the source folder the tests mirror, then whatever else they include
# (the test support is always linked).
# NEEDS: what the tests find in the program folder when they run (the template list database, a
# plug-in, the program and its resources); built before the tests.
# DISPLAY: the folder's tests need an X display; each test runs under a virtual one of its own.
# MAIN: a library with the test programs' main in place of GoogleTest's (a test file with a main of
# its own still takes precedence, as the main of a static library is only used when none is given).
# A folder without tests, or without a library, stops the configuration.
function(quenlark_add_test_folder folder)
  cmake_parse_arguments(ARG "DISPLAY" "MAIN" "LIBRARIES;NEEDS" ${ARGN})
  if(NOT ARG_LIBRARIES)
    message(FATAL_ERROR "tests/${folder} names no library to test")
  endif()
  set(main_library GTest::gtest_main)
  if(ARG_MAIN)
    set(main_library ${ARG_MAIN})
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*Test.cpp)
  if(NOT test_sources)
    message(FATAL_ERROR "tests/${folder} holds no *Test.cpp")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUENLARK_TEST_FOLDERS ${folder})
  foreach(source IN LISTS test_sources)
    get_filename_component(name ${source} NAME_WE)
    string(REPLACE "/" "_" prefix ${folder})
    set(target test_${prefix}_${name})
    add_executable(${target} ${source} $<TARGET_OBJECTS:quenlark_test_home>)
    target_link_libraries(${target} PRIVATE ${main_library} ${ARG_LIBRARIES} quenlark_test_support GTest::gtest GTest::gmock)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_NEEDS)
      add_dependencies(${target} ${ARG_NEEDS})
    endif()
    if(ARG_DISPLAY)
      set_target_properties(${target} PROPERTIES
        CROSSCOMPILING_EMULATOR "${QUENLARK_XVFB_RUN};-a;-s;-screen 0 1280x800x24")
    endif()
    # Listing a window test's cases starts a virtual X server, which takes its time on a busy machine.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 ENVIRONMENT "QUENLARK_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  endforeach()
endfunction()

# Stops the configuration when one of `files` is not registered: the file's `part` (NAME_WE or
# DIRECTORY, as get_filename_component names them) must be in `registered`. What nobody registered
# would never build or run; `registry` names where it is registered.
function(quenlark_require_registered files part registered registry)
  foreach(file IN LISTS files)
    get_filename_component(key ${file} ${part})
    if(NOT key IN_LIST registered)
      message(FATAL_ERROR "${file} is not registered in ${registry}")
    endif()
  endforeach()
endfunction()

# Every folder under tests/ that holds tests must be registered by quenlark_add_test_folder. The test
# support (support/) holds no tests.
function(quenlark_check_test_folders)
  get_property(registered GLOBAL PROPERTY QUENLARK_TEST_FOLDERS)
  file(GLOB_RECURSE all_tests RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  list(FILTER all_tests EXCLUDE REGEX "^support/")
  quenlark_require_registered("${all_tests}" DIRECTORY "${registered}" tests/CMakeLists.txt)
endfunction()
