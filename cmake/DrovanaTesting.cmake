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
# A value may be a list ("lock_a;lock_b"). gtest_discover_tests would flatten such a value into
# separate words, so list values are set by a script of their own, run after the discovered
# tests are defined (tests whose names hold brackets are not in its list).
function(drovana_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LABEL" "SOURCES;LIBS;ENV;PROPERTIES")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} drovana_testsupport GTest::gtest GTest::gmock
        GTest::gtest_main drovana_options)
    set(pairs "${ARG_PROPERTIES}")
    # An empty ENVIRONMENT value would vanish from the list and swallow the next property name.
    if(ARG_ENV)
        string(REPLACE ";" "\\;" environment "${ARG_ENV}")
        list(APPEND pairs ENVIRONMENT "${environment}")
    endif()
    list(LENGTH pairs count)
    math(EXPR odd "${count} % 2")
    if(odd)
        message(FATAL_ERROR "drovana_add_test(${name}): PROPERTIES must come in name-value pairs")
    endif()
    set(scalar_properties LABELS ${ARG_LABEL})
    set(list_properties "")
    set(key_index 0)
    while(key_index LESS count)
        math(EXPR value_index "${key_index} + 1")
        list(GET pairs ${key_index} key)
        list(GET pairs ${value_index} value)
        if(value MATCHES ";")
            string(APPEND list_properties " ${key} [==[${value}]==]")
        else()
            list(APPEND scalar_properties ${key} ${value})
        endif()
        math(EXPR key_index "${key_index} + 2")
    endwhile()
    # Names come from the rows' own names; a parameter's bytes in the name would change each run.
    gtest_discover_tests(${name} PROPERTIES ${scalar_properties} DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES)
    if(list_properties)
        set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_list_properties.cmake)
        file(WRITE ${script} "if(${name}_TESTS)\n"
            "    set_tests_properties(\${${name}_TESTS} PROPERTIES${list_properties})\n"
            "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    endif()
endfunction()
