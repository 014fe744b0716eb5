find_package(GTest REQUIRED)
include(GoogleTest)

# drovana_add_test(<name> LABEL <unit|integration|e2e> SOURCES ... [LIBS ...] [ENV ...])
function(drovana_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} drovana_testsupport GTest::gtest GTest::gmock
        GTest::gtest_main drovana_options)
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${ARG_ENV}"
        DISCOVERY_TIMEOUT 60)
endfunction()
