# The layering of the source libraries, read off their target_link_libraries.
#
# trelvo_write_layers fails the configuration when the
# libraries' links form a cycle (CMake itself links cyclic static libraries
# without complaint), and writes for every library the libraries whose headers
# it may include: itself, what it links, and what those pass on PUBLIC. The
# include check (tests/tools/CheckCoreIncludes.cmake) holds every file to
# that, so an include against the links breaks the tests, and a link against
# the layering breaks the configuration.

# The trelvo_* libraries in one of a target's link properties. In
# INTERFACE_LINK_LIBRARIES a static library's PRIVATE links show as
# $<LINK_ONLY:...>, which the filter leaves out: what remains is what it
# passes on PUBLIC.
function(_trelvo_links target property out)
  get_target_property(links ${target} ${property})
  set(result "")
  foreach(link IN LISTS links)
    if(link MATCHES "^trelvo_" AND NOT link STREQUAL "trelvo_compile_options")
      list(APPEND result ${link})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The trelvo_* libraries a target links directly (PUBLIC and PRIVATE).
function(_trelvo_direct_links target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    _trelvo_links(${target} INTERFACE_LINK_LIBRARIES result)
  else()
    _trelvo_links(${target} LINK_LIBRARIES result)
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Depth-first walk of the direct links; a library met again while it is on
# the current path closes a cycle.
function(_trelvo_visit target path)
  if(target IN_LIST path)
    list(APPEND path ${target})
    list(JOIN path " -> " text)
    message(FATAL_ERROR "The libraries link in a cycle: ${text}")
  endif()
  get_property(done GLOBAL PROPERTY _trelvo_visited_${target})
  if(done)
    return()
  endif()
  list(APPEND path ${target})
  _trelvo_direct_links(${target} links)
  foreach(link IN LISTS links)
    _trelvo_visit(${link} "${path}")
  endforeach()
  set_property(GLOBAL PROPERTY _trelvo_visited_${target} TRUE)
endfunction()

# What a target's headers may come from: the target and, through every
# PUBLIC link, what that one passes on.
function(_trelvo_usable target out)
  set(result ${target})
  set(queue ${target})
  _trelvo_direct_links(${target} direct)
  list(APPEND queue ${direct})
  list(APPEND result ${direct})
  while(queue)
    list(POP_FRONT queue current)
    _trelvo_links(${current} INTERFACE_LINK_LIBRARIES passed)
    foreach(link IN LISTS passed)
      if(NOT link IN_LIST result)
        list(APPEND result ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# trelvo_write_layers(<file> CHECKED <library>... [TOPS <target>...]):
# CHECKED are the libraries the include check holds to the layering; the
# cycle check walks them and everything TOPS (programs, front ends) link.
function(trelvo_write_layers file)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "CHECKED;TOPS")
  foreach(target IN LISTS arg_CHECKED arg_TOPS)
    _trelvo_visit(${target} "")
  endforeach()
  set(text "# Written by cmake/TrelvoLayers.cmake: what each library may include.\n")
  foreach(target IN LISTS arg_CHECKED)
    _trelvo_usable(${target} usable)
    string(APPEND text "set(usable_${target} ${usable})\n")
  endforeach()
  string(APPEND text "set(checked_libraries ${arg_CHECKED})\n")
  file(WRITE ${file} "${text}")
endfunction()
