# qm_embed_assets(<target> DIST <dir> NAME <function>)
# Makes a static library whose function quillmere::<function>() returns the table of every file in
# <dir>. The generator runs on every build (dist is written outside CMake's sight) and touches its
# outputs only when their content changes, so an unchanged dist costs no recompilation.
function(qm_embed_assets target)
  cmake_parse_arguments(ARG "" "DIST;NAME;GLOBAL_SCRIPT" "" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}")
  set(extra)
  if(ARG_GLOBAL_SCRIPT)
    set(extra --global-script "${ARG_GLOBAL_SCRIPT}")
  endif()
  add_custom_target(${target}_generate
    COMMAND embed_assets --dist "${ARG_DIST}" --out "${out}" --name ${ARG_NAME} ${extra}
    BYPRODUCTS "${out}/${ARG_NAME}.S" "${out}/${ARG_NAME}.cpp"
    COMMENT "Embedding ${ARG_DIST}"
    VERBATIM)
  add_dependencies(${target}_generate embed_assets)
  add_library(${target} STATIC "${out}/${ARG_NAME}.S" "${out}/${ARG_NAME}.cpp")
  add_dependencies(${target} ${target}_generate)
  target_include_directories(${target} PRIVATE "${out}")
  target_link_libraries(${target} PUBLIC qm_assets)
endfunction()
