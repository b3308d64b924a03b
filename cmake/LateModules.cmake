# The desktop program's modules: parts loaded when first used, so that the libraries they
# need are not loaded before the window shows. Beside the program in the build folder, in
# QLR_MODULE_INSTALL_DIR when installed.
set(QLR_MODULE_INSTALL_DIR "lib/quillary")

# A module made of one entry file and the static library it hands over.
function(qlr_add_late_module target entry library)
    add_library(${target} MODULE ${entry})
    target_link_libraries(${target} PRIVATE ${library})
    set_target_properties(${target} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR} CXX_VISIBILITY_PRESET hidden)
    # Only its entry point is visible: the static libraries inside stay its own.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    endif()
    install(TARGETS ${target} LIBRARY DESTINATION ${QLR_MODULE_INSTALL_DIR})
endfunction()
