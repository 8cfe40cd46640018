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
