# The JUCE tree that scripts/setup.sh fetches carries our patches (patches/juce/) and a record of
# them. A tree fetched before a patch was added, changed or dropped would build a different
# JUCE without a word: stop instead, and say how to bring it up to date.
function(lumetto_check_juce_patches juce_dir)
  set(patch_dir "${PROJECT_SOURCE_DIR}/patches/juce")
  file(STRINGS "${patch_dir}/series" patch_names)
  set(expected "")
  foreach(name IN LISTS patch_names)
    file(SHA256 "${patch_dir}/${name}" hash)
    string(APPEND expected "${hash}  ${name}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_dir}/${name}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_dir}/series")

  set(record "${juce_dir}/.lumetto-patches")
  if(EXISTS "${record}")
    file(READ "${record}" applied)
  else()
    set(applied "")
  endif()
  if(NOT applied STREQUAL expected)
    message(FATAL_ERROR "The JUCE tree in ${juce_dir} does not carry the patches in patches/juce: "
                        "run scripts/setup.sh, which fetches it again with them")
  endif()
endfunction()
