# drovana_windows_resources(TARGET DESCRIPTION [MANIFEST] [FILE name.exe]): gives a Windows
# program or DLL its version resource (product, version, copyright) and, with MANIFEST, the
# application manifest (per-monitor DPI awareness, common controls 6, asInvoker).
set(DROVANA_WINDOWS_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/packaging/win32)

function(drovana_windows_resources target description)
    cmake_parse_arguments(PARSE_ARGV 2 arg "MANIFEST" "FILE" "")
    get_target_property(type ${target} TYPE)
    set(DROVANA_RC_NAME ${target})
    set(DROVANA_RC_DESCRIPTION "${description}")
    set(DROVANA_RC_VERSION ${PROJECT_VERSION})
    if(type STREQUAL "EXECUTABLE")
        set(DROVANA_RC_FILETYPE VFT_APP)
        set(DROVANA_RC_FILE ${target}.exe)
    else()
        set(DROVANA_RC_FILETYPE VFT_DLL)
        set(DROVANA_RC_FILE ${target}.dll)
    endif()
    if(arg_FILE)
        set(DROVANA_RC_FILE ${arg_FILE})
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${target})
    set(DROVANA_RC_MANIFEST_LINE "")
    set(DROVANA_RC_MANIFEST_NOTE "")
    if(arg_MANIFEST)
        configure_file(${DROVANA_WINDOWS_RESOURCES_DIR}/drovana.manifest ${out}/${target}.manifest
            @ONLY)
        # 1 = CREATEPROCESS_MANIFEST_RESOURCE_ID, 24 = RT_MANIFEST
        set(DROVANA_RC_MANIFEST_LINE "1 24 \"${out}/${target}.manifest\"")
        set(DROVANA_RC_MANIFEST_NOTE " and application manifest")
    endif()
    configure_file(${DROVANA_WINDOWS_RESOURCES_DIR}/resources.rc.in ${out}/resources.rc @ONLY)
    target_sources(${target} PRIVATE ${out}/resources.rc)
endfunction()
