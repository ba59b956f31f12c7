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
