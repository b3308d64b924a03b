# Windows resources: the version record, the icon and the manifest of each program.
# qlr_windows_resources(target file description) adds them to target.
function(qlr_windows_resources target file description)
    set(QLR_RC_FILE ${file})
    set(QLR_RC_INTERNAL_NAME ${target})
    set(QLR_RC_DESCRIPTION ${description})
    set(QLR_RC_ICON ${PROJECT_SOURCE_DIR}/res/windows/quillary.ico)
    set(QLR_RC_MANIFEST ${PROJECT_SOURCE_DIR}/res/windows/quillary.manifest)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/res/windows/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
