# Warnings and sanitizers shared by every Trelvo target.

set(TRELVO_SANITIZE "" CACHE STRING
    "Sanitizers to build with, comma separated (for example address,undefined or thread)")

add_library(trelvo_compile_options INTERFACE)
target_compile_options(trelvo_compile_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough)

option(TRELVO_WERROR "Treat warnings as errors" OFF)
if(TRELVO_WERROR)
  target_compile_options(trelvo_compile_options INTERFACE -Werror)
endif()

if(TRELVO_SANITIZE)
  set(_flags -fsanitize=${TRELVO_SANITIZE} -fno-omit-frame-pointer)
  if(TRELVO_SANITIZE MATCHES "undefined")
    list(APPEND _flags -fno-sanitize-recover=undefined)
  endif()
  target_compile_options(trelvo_compile_options INTERFACE ${_flags})
  target_link_options(trelvo_compile_options INTERFACE ${_flags})
endif()

# Every library is instrumented for coverage when the fuzzers are built; the
# fuzzer programs add libFuzzer's own main when they link.
option(TRELVO_BUILD_FUZZERS "Build the libFuzzer programs (needs clang)" OFF)
if(TRELVO_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TRELVO_BUILD_FUZZERS needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  target_compile_options(trelvo_compile_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
