# The JUCE tree that scripts/setup.sh fetches carries our patches (patches/juce/) and a record of
# them and of the files they patched (scripts/juce-patches.sh writes it). A tree fetched before a
# patch was added, changed or dropped, or whose patched files were edited or had a patch taken
# back since, would build a different JUCE without a word: stop instead, and say how to recover.

# The patch names in a series file. Blank lines and lines starting with # (after white space) name
# nothing; white space around a name is no part of it (file(STRINGS) already drops the CR of CR LF
# line ends and keeps a last line without a newline).
function(lumetto_read_juce_series series_file out_var)
  file(STRINGS "${series_file}" lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" name)
    if(NOT name STREQUAL "" AND NOT name MATCHES "^#")
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

function(lumetto_check_juce_patches juce_dir patch_dir)
  lumetto_read_juce_series("${patch_dir}/series" names)
  set(expected "")
  foreach(name IN LISTS names)
    file(SHA256 "${patch_dir}/${name}" hash)
    string(APPEND expected "patch ${hash} ${name}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_dir}/${name}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_dir}/series")

  set(recover "run scripts/setup.sh, which fetches JUCE again and applies the patches to the new tree")
  set(record "${juce_dir}/.lumetto-patches")
  if(NOT EXISTS "${record}")
    message(FATAL_ERROR "The JUCE tree in ${juce_dir} has no record of our patches: ${recover}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${record}")

  file(STRINGS "${record}" record_lines)
  set(applied "")
  set(problems "")
  foreach(line IN LISTS record_lines)
    if(line MATCHES "^patch ")
      string(APPEND applied "${line}\n")
    elseif(line MATCHES "^file ([0-9a-f]+) (.+)$")
      set(recorded_hash "${CMAKE_MATCH_1}")
      set(path "${CMAKE_MATCH_2}")
      if(NOT EXISTS "${juce_dir}/${path}")
        string(APPEND problems "\n  ${path} is missing")
        continue()
      endif()
      # A patched file edited later makes the build configure again, and so meet this check.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${juce_dir}/${path}")
      file(SHA256 "${juce_dir}/${path}" hash)
      if(NOT hash STREQUAL recorded_hash)
        string(APPEND problems "\n  ${path} differs from what the patches made of it")
      endif()
    endif()
  endforeach()
  if(NOT applied STREQUAL expected)
    string(PREPEND problems "\n  it holds other patches than ${patch_dir}")
  endif()

  if(NOT problems STREQUAL "")
    message(FATAL_ERROR "The JUCE tree in ${juce_dir} is not the one our patches made:${problems}\n"
                        "To recover, ${recover}")
  endif()
endfunction()
