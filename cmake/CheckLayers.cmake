# cmake -DSOURCE_DIR=dir -DGRAPH="room:dep,dep;..." -P CheckLayers.cmake
#
# Fails when a file includes a platform room's private header ("os2/<room>/...")
# that it may not see. A platform room (os2/<room>) may include its own headers
# and those of the rooms it depends on directly, as GRAPH lists them; the code
# outside the platform (hostio, install, pmlib, lzss, tools) only the public
# headers of os2/include. Tests and benchmarks look inside rooms on purpose and
# are not checked.
cmake_minimum_required(VERSION 3.25)
set(code_dirs os2 hostio install pmlib lzss tools)

set(rooms)
foreach(entry ${GRAPH})
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 room)
  list(APPEND rooms ${room})
  set(allowed_${room} ${room})
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 dependencies)
    string(REPLACE "," ";" dependencies "${dependencies}")
    list(APPEND allowed_${room} ${dependencies})
  endif()
endforeach()

set(violations)
foreach(dir ${code_dirs})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(file ${files})
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
    set(allowed)
    if(relative MATCHES "^os2/([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL "include")
      set(allowed ${allowed_${CMAKE_MATCH_1}})
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"os2/[^/\"]+/")
    foreach(line ${includes})
      string(REGEX MATCH "\"os2/([^/\"]+)/[^\"]*\"" header "${line}")
      set(target_room ${CMAKE_MATCH_1})
      if(NOT target_room IN_LIST rooms)
        continue()
      endif()
      if(NOT target_room IN_LIST allowed)
        list(APPEND violations "${relative}: ${header} is private to os2/${target_room}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the platform's layers:\n  ${text}")
endif()
