# Settings shared by every target that compiles JUCE modules. Modal loops stay off: the plug-in
# runs inside a host's window, where a nested event loop can deadlock the host.

set(LUMETTO_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Lets a plain executable (tests, benchmarks) compile against a JUCE static library target:
# JUCE links its modules privately, so their include paths and definitions are re-exported here.
function(lumetto_use_juce_target consumer juce_target)
  target_link_libraries(${consumer} PRIVATE ${juce_target})
  target_include_directories(${consumer} PRIVATE
    $<TARGET_PROPERTY:${juce_target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${consumer} PRIVATE
    $<TARGET_PROPERTY:${juce_target},COMPILE_DEFINITIONS>)
endfunction()

# Most of the compile time of a file that includes JUCE's module headers goes into reading them,
# so targets with many such files can read them once, into a precompiled header. That pays with
# clang (the sanitizer build); GCC's precompiled headers of them are over 400 MB each, and a
# build on two cores took as long with them as without. ccache caches no file compiled with
# one unless its sloppiness settings allow it, so with ccache as the launcher they stay off.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(lumetto_precompiled_headers_default ON)
else()
  set(lumetto_precompiled_headers_default OFF)
endif()
option(LUMETTO_PRECOMPILED_HEADERS "Precompile JUCE's module headers (and GoogleTest's) per target"
  ${lumetto_precompiled_headers_default})

# Precompiles JUCE's module headers, and the further headers given, for the C++ files of a
# target. JUCE's own module sources, where a target compiles them, must skip it
# (SKIP_PRECOMPILE_HEADERS): they define settings before they include their headers.
function(lumetto_precompile_juce_headers target)
  if(NOT LUMETTO_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:<juce_audio_processors/juce_audio_processors.h>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<juce_gui_extra/juce_gui_extra.h>>")
  foreach(header IN LISTS ARGN)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()
