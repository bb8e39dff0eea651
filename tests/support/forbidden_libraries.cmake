# cmake -DPROGRAM=<file> -DLINKED=<targets> -DFORBIDDEN=<names> -P forbidden_libraries.cmake
# Fails when the program depends on one of the named Qt modules (e.g.
# "Widgets"), seen two ways: among the targets it links (LINKED, the build's
# view, from orvel_link_closure) and among the shared libraries it loads (as
# ldd resolves them on this system).
cmake_minimum_required(VERSION 3.25)
if(NOT PROGRAM OR NOT FORBIDDEN)
  message(FATAL_ERROR "usage: -DPROGRAM=<file> -DLINKED=<targets> -DFORBIDDEN=<names> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE loaded ERROR_VARIABLE why RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed: ${why}")
endif()
set(found)
foreach(name IN LISTS FORBIDDEN)
  if("Qt6::${name}" IN_LIST LINKED)
    list(APPEND found "links Qt6::${name}")
  endif()
  string(FIND "${loaded}" "libQt6${name}." at)
  if(NOT at EQUAL -1)
    list(APPEND found "loads libQt6${name}")
  endif()
endforeach()
if(found)
  string(REPLACE ";" ", " found "${found}")
  message(FATAL_ERROR "${PROGRAM} ${found}.\nLinked: ${LINKED}\nLoaded:\n${loaded}")
endif()
message(STATUS "${PROGRAM} neither links nor loads Qt6 ${FORBIDDEN}")
