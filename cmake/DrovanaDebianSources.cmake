# Libraries that both builds compile from Debian's source packages (scripts/fetch-debian-sources.sh
# unpacks them): their -dev packages hold Linux binaries only, and the Windows build needs the
# same code.
set(DROVANA_DEBIAN_SOURCES /usr/local/src/drovana CACHE PATH
    "Where scripts/fetch-debian-sources.sh unpacked cpp-httplib and qr-code-generator")
foreach(file cpp-httplib/httplib.h qr-code-generator/c/qrcodegen.c)
    if(NOT EXISTS ${DROVANA_DEBIAN_SOURCES}/${file})
        message(FATAL_ERROR "${DROVANA_DEBIAN_SOURCES}/${file} is missing: run "
                            "scripts/fetch-debian-sources.sh (scripts/install-deps.sh does)")
    endif()
endforeach()
# Our own patches (scripts/patches) must be in: without them the server's reading is unbounded.
file(GLOB drovana_own_patches ${CMAKE_CURRENT_LIST_DIR}/../scripts/patches/*.patch)
foreach(patch ${drovana_own_patches})
    get_filename_component(patch_name ${patch} NAME)
    file(GLOB applied ${DROVANA_DEBIAN_SOURCES}/*/.drovana-${patch_name})
    if(NOT applied)
        message(FATAL_ERROR "${patch_name} is not applied in ${DROVANA_DEBIAN_SOURCES}: run "
                            "scripts/fetch-debian-sources.sh (scripts/install-deps.sh does)")
    endif()
endforeach()

# Nayuki's QR code generator in its C form: fixed buffers, no exceptions and no C++ streams (the
# C++ form's one error message, made with std::ostringstream, brings the library's locale code,
# about 0.9 MB, into drovana.exe).
enable_language(C)
add_library(drovana_qrcodegen STATIC ${DROVANA_DEBIAN_SOURCES}/qr-code-generator/c/qrcodegen.c)
target_include_directories(drovana_qrcodegen SYSTEM PUBLIC
    ${DROVANA_DEBIAN_SOURCES}/qr-code-generator/c)
set_target_properties(drovana_qrcodegen PROPERTIES POSITION_INDEPENDENT_CODE ON)

# cpp-httplib in its header-only form, without TLS or compression.
add_library(drovana_httplib INTERFACE)
target_include_directories(drovana_httplib SYSTEM INTERFACE ${DROVANA_DEBIAN_SOURCES}/cpp-httplib)
