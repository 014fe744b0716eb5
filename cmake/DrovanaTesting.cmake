if(CMAKE_CROSSCOMPILING)
    # No GoogleTest package for the target: build it from the distribution's sources, which
    # define the same GTest:: targets.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Listing a test executable runs it through the emulator: do that when ctest runs.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# drovana_add_test(<name> LABEL <unit|integration|e2e> SOURCES ... [LIBS ...] [ENV ...]
#                  [PROPERTIES <test property> <value> ...])
function(drovana_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ENV;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} drovana_testsupport GTest::gtest GTest::gmock
        GTest::gtest_main drovana_options)
    # An empty ENVIRONMENT value would vanish from the list and swallow the next property name.
    set(properties LABELS ${ARG_LABEL} ${ARG_PROPERTIES})
    if(ARG_ENV)
        list(APPEND properties ENVIRONMENT "${ARG_ENV}")
    endif()
    # Names come from the rows' own names; a parameter's bytes in the name would change each run.
    gtest_discover_tests(${name} PROPERTIES ${properties} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()
