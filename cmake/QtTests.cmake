# orvel_qt_test(<name> SOURCES <files>... [LIBS <targets>...] LABELS <labels>...
#               [WORKING_DIRECTORY <dir>] [ARTEFACTS])
# A QTest program registered with ctest on Qt's offscreen platform, with its
# screenshots (if it takes any) in its own build folder. With ARTEFACTS the
# program's screenshot makers (tests/support/artefact_main.h) run as a second
# entry, <name>_artefacts, labelled "artefact": they leave pictures for people
# to look at and are not counted among the tests of behaviour.
function(orvel_qt_test name)
  cmake_parse_arguments(T "ARTEFACTS" "WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  orvel_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(T_WORKING_DIRECTORY)
    set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  endif()
  if(T_ARTEFACTS)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    add_test(NAME ${name}_artefacts COMMAND ${name} --artefacts)
    set_tests_properties(${name}_artefacts PROPERTIES LABELS artefact
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(T_WORKING_DIRECTORY)
      set_tests_properties(${name}_artefacts PROPERTIES WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    endif()
  endif()
endfunction()
