# Compiler warnings and sanitizers, carried by one INTERFACE target that every
# project target links.
add_library(drovana_options INTERFACE)
target_compile_options(drovana_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual -Wconversion -Wsign-conversion)
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O2 and above (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(drovana_options INTERFACE -Wno-restrict)
endif()
if(DROVANA_WARNINGS_AS_ERRORS)
    target_compile_options(drovana_options INTERFACE -Werror)
endif()
if(DROVANA_SANITIZE)
    target_compile_options(drovana_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(drovana_options INTERFACE -fsanitize=address,undefined)
endif()
