# Compiler warnings and sanitizers, carried by one INTERFACE target that every
# project target links. drovana_warnings alone is for what must not carry sanitizer runtimes
# (the game's plugin).
add_library(drovana_warnings INTERFACE)
target_compile_options(drovana_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual -Wconversion -Wsign-conversion)
# GCC 12 reports false -Wrestrict overlaps inside std::string at -O2 and above (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(drovana_warnings INTERFACE -Wno-restrict)
endif()
if(DROVANA_WARNINGS_AS_ERRORS)
    target_compile_options(drovana_warnings INTERFACE -Werror)
endif()

add_library(drovana_options INTERFACE)
target_link_libraries(drovana_options INTERFACE drovana_warnings)
# Every program answers --version with it.
target_compile_definitions(drovana_options INTERFACE DROVANA_VERSION="${PROJECT_VERSION}")
if(DROVANA_SANITIZE)
    target_compile_options(drovana_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(drovana_options INTERFACE -fsanitize=address,undefined)
endif()
# The Windows programs carry a static C++ library and are held to a size budget
# (scripts/package-windows.sh): their release builds are optimised for size (drovana.exe is
# 834 KB at -O3, 745 KB at -O2, 631 KB at -Os). Their work is a 500 ms tick, a window and a page.
if(WIN32)
    target_compile_options(drovana_options INTERFACE $<$<CONFIG:Release>:-Os>)
endif()
