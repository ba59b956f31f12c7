# The sanitizer build: AddressSanitizer and UndefinedBehaviorSanitizer on every target, and the
# first finding stops the program. JUCE's modules compile into our own targets, so they are
# covered too; juceaide, which JUCE builds at configure time as a project of its own, is not.
if(LUMETTO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer comes with clang only.
if(LUMETTO_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "LUMETTO_FUZZ needs clang (Debian's clang-14): configure with -DCMAKE_CXX_COMPILER=clang++-14")
endif()
