# One way to register tests: every *Test.cpp in a folder becomes its own executable, so a
# failing or crashing suite never hides the others.
include_guard(GLOBAL)

# DISPLAY: the folder's tests need an X display; each test runs under a virtual one of its own.
# MAIN: a library with the test programs' main in place of GoogleTest's (a test file with a main of
# its own still takes precedence, as the main of a static library is only used when none is given).
function(quenlark_add_test_folder folder)
  cmake_parse_arguments(ARG "DISPLAY" "MAIN" "LIBRARIES" ${ARGN})
  set(main_library GTest::gtest_main)
  if(ARG_MAIN)
    set(main_library ${ARG_MAIN})
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*Test.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(name ${source} NAME_WE)
    string(REPLACE "/" "_" prefix ${folder})
    set(target test_${prefix}_${name})
    add_executable(${target} ${source} $<TARGET_OBJECTS:quenlark_test_home>)
    target_link_libraries(${target} PRIVATE ${main_library} ${ARG_LIBRARIES} quenlark_test_support GTest::gtest GTest::gmock)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # Tests that open the template list database or load the engine plug-in find them in the program folder.
    foreach(needed template_database dbKestrel torrentengine Quenlark program_resources)
      if(TARGET ${needed})
        add_dependencies(${target} ${needed})
      endif()
    endforeach()
    if(ARG_DISPLAY)
      set_target_properties(${target} PROPERTIES
        CROSSCOMPILING_EMULATOR "${QUENLARK_XVFB_RUN};-a;-s;-screen 0 1280x800x24")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      PROPERTIES TIMEOUT 300 ENVIRONMENT "QUENLARK_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  endforeach()
endfunction()
