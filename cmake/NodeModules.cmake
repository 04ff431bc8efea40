# Where the npm packages lie (the Typst engine, the carried fonts, the test
# clients), found once at configure time: the checkout's own .cache/npm, else
# that of the checkout this one is a worktree of, where scripts/setup put
# them. The directory is recorded with its links resolved, so that every
# build of a set-up checkout finds the packages without further settings.
#
#   tovik_node_modules_default(<out-var> <source-dir>)
function(tovik_node_modules_default out source_dir)
  set(candidates "${source_dir}/.cache/npm/node_modules")
  find_program(TOVIK_GIT git)
  if(TOVIK_GIT)
    execute_process(
      COMMAND "${TOVIK_GIT}" -C "${source_dir}" rev-parse --path-format=absolute --git-common-dir
      OUTPUT_VARIABLE common RESULT_VARIABLE failed
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND common)
      get_filename_component(main "${common}" DIRECTORY)
      list(APPEND candidates "${main}/.cache/npm/node_modules")
    endif()
  endif()
  foreach(candidate IN LISTS candidates)
    if(IS_DIRECTORY "${candidate}")
      get_filename_component(resolved "${candidate}" REALPATH)
      set(${out} "${resolved}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  list(GET candidates 0 first)
  set(${out} "${first}" PARENT_SCOPE)
endfunction()
