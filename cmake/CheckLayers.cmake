# cmake -DSOURCE_DIR=dir -DGRAPH="room:dep,dep:header,header;..." -P CheckLayers.cmake
#
# Fails when a file includes a header that its layer may not see:
# - A directory of the tree includes only its own headers and those of the
#   directories below it (the table below): the platform nothing of the
#   tools, the installer or the decoder; the encoder nothing but the format.
# - A platform room (os2/<room>) includes only its own private headers
#   ("os2/<room>/...") and those of the rooms it depends on directly, as GRAPH
#   lists them; the code outside the platform none at all.
# - A room includes only the public headers (os2/include/os2/...) of its own
#   and of the rooms below it, directly or not: GRAPH names each room's public
#   headers, and a public header counts as a file of its room. A public header
#   that no room names (os2def.h) is for every room.
# Tests and benchmarks look inside rooms on purpose and are not checked.
cmake_minimum_required(VERSION 3.25)

# Each directory and the directories (or single headers) it may include, the
# most specific directory first.
set(tree
  "lzss/encoder:lzss/encoder/,lzss/format.h"
  "hostio:hostio/"
  "os2:os2/,hostio/"
  "lzss:lzss/,os2/,hostio/"
  "pmlib:pmlib/,os2/,hostio/"
  "install:install/,pmlib/,lzss/,os2/,hostio/"
  "tools:tools/,lzss/,os2/,hostio/")

set(rooms)
foreach(entry ${GRAPH})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 room)
  list(APPEND rooms ${room})
  set(depends_${room})
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 dependencies)
    string(REPLACE "," ";" depends_${room} "${dependencies}")
  endif()
  set(allowed_${room} ${room} ${depends_${room}})
  if(count GREATER 2)
    list(GET parts 2 headers)
    string(REPLACE "," ";" headers "${headers}")
    foreach(header ${headers})
      set(owner_${header} ${room})
    endforeach()
  endif()
endforeach()

# The rooms below each room, directly or not (the graph has no cycles).
foreach(room ${rooms})
  set(below_${room} ${depends_${room}})
  set(next ${depends_${room}})
  while(next)
    list(POP_FRONT next dependency)
    foreach(deeper ${depends_${dependency}})
      if(NOT deeper IN_LIST below_${room})
        list(APPEND below_${room} ${deeper})
        list(APPEND next ${deeper})
      endif()
    endforeach()
  endwhile()
endforeach()

set(code_dirs)
foreach(entry ${tree})
  string(REGEX REPLACE ":.*" "" dir "${entry}")
  list(APPEND code_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES code_dirs)

set(files)
foreach(dir ${code_dirs})
  file(GLOB_RECURSE dir_files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND files ${dir_files})
endforeach()
list(REMOVE_DUPLICATES files)

set(violations)
foreach(file ${files})
  file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
  # The first entry of the tree whose directory holds the file.
  set(layer)
  set(reach)
  foreach(entry ${tree})
    string(REGEX MATCH "^([^:]+):(.*)$" matched "${entry}")
    set(entry_dir ${CMAKE_MATCH_1})
    set(entry_reach ${CMAKE_MATCH_2})
    if(relative MATCHES "^${entry_dir}/")
      set(layer ${entry_dir})
      string(REPLACE "," ";" reach "${entry_reach}")
      break()
    endif()
  endforeach()
  set(room)
  if(relative MATCHES "^os2/include/os2/([^/]+)$")
    set(room ${owner_${CMAKE_MATCH_1}})
  elseif(relative MATCHES "^os2/([^/]+)/")
    set(room ${CMAKE_MATCH_1})
  endif()
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${includes})
    string(REGEX MATCH "\"([^\"]+)\"" header "${line}")
    set(path ${CMAKE_MATCH_1})
    if(NOT path MATCHES "/")
      continue()  # beside the file
    endif()
    set(reached FALSE)
    foreach(prefix ${reach})
      string(FIND "${path}" "${prefix}" at)
      if(at EQUAL 0 AND (prefix MATCHES "/$" OR path STREQUAL prefix))
        set(reached TRUE)
      endif()
    endforeach()
    if(NOT reached)
      list(APPEND violations "${relative}: ${header} is not below ${layer}")
    elseif(path MATCHES "^os2/([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL "include")
      set(target_room ${CMAKE_MATCH_1})
      if(target_room IN_LIST rooms AND NOT target_room IN_LIST allowed_${room})
        list(APPEND violations "${relative}: ${header} is private to os2/${target_room}")
      endif()
    elseif(room AND path MATCHES "^os2/([^/]+\\.h)$")
      set(owner ${owner_${CMAKE_MATCH_1}})
      if(owner AND NOT owner STREQUAL room AND NOT owner IN_LIST below_${room})
        list(APPEND violations "${relative}: ${header} is os2/${owner}'s, above os2/${room}")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
