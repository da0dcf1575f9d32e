# Text files of the source tree compiled into a library: each becomes a function answering its
# bytes, so the files stay what they are (scripts, style sheets) and the program needs nothing
# beside itself at run time.
#
#   qimu_embed_files(qimu_display
#     browser/display_page.js displayPageScript
#     browser/display_page.css displayPageStyle)
#
# defines `std::string_view qimu::displayPageScript()` and `qimu::displayPageStyle()` in a
# generated source of the library (declare them in a header of your own). Paths are relative
# to the calling folder; an edit to a file rebuilds only the generated source.
set(QIMU_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/qimu_embed_files.cmake)

function(qimu_embed_files target)
  set(_pairs "")
  set(_inputs "")
  set(_args ${ARGN})
  list(LENGTH _args _count)
  math(EXPR _odd "${_count} % 2")
  if(_odd)
    message(FATAL_ERROR "qimu_embed_files: give each file with its function's name")
  endif()
  while(_args)
    list(POP_FRONT _args _file _name)
    set(_path ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
    list(APPEND _inputs ${_path})
    string(APPEND _pairs "${_path}=${_name}|")
  endwhile()
  set(_output ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_files.cpp)
  add_custom_command(OUTPUT ${_output}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${_output}" "-DPAIRS=${_pairs}" -P ${QIMU_EMBED_SCRIPT}
    DEPENDS ${_inputs} ${QIMU_EMBED_SCRIPT}
    COMMENT "Embedding the text files of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_output})
endfunction()
