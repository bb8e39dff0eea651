list(APPEND ORVEL_CORE_SOURCES
  hart/hart_block.cpp
  hart/hart_record_text.cpp
  hart/hart_response_texts.cpp
  hart/hart_unit_texts.cpp
  hart/hart_device_types.cpp
  hart/hart_table_text.cpp
  hart/hart_frame.cpp
  hart/hart_reply.cpp
  hart/hart_current_math.cpp
)
# The link layer's I/O and the task steps need the measuring-module steps
# of the calibrator tasks, and take over from the frame's stand-ins for the
# HART tasks: they join the build once the first is there and the second are
# gone (whichever lands last), so no merge order leaves two definitions.
set(orvel_hart_tasks OFF)
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../calibrator/channel_module.h)
  set(orvel_hart_tasks ON)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../frame/pending_tasks.cpp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../frame/pending_tasks.cpp)
    file(READ ${CMAKE_CURRENT_LIST_DIR}/../frame/pending_tasks.cpp orvel_pending)
    if(orvel_pending MATCHES "Hart_Search\\(\\)")
      set(orvel_hart_tasks OFF)
      message(STATUS "HART tasks wait: link/frame/pending_tasks.cpp still stands in for them")
    endif()
  endif()
endif()
set_property(GLOBAL PROPERTY ORVEL_HART_TASKS ${orvel_hart_tasks})
if(orvel_hart_tasks)
  list(APPEND ORVEL_CORE_SOURCES
    hart/hart_state_texts.cpp
    hart/hart_link.cpp
    hart/hart_channel_record.cpp
    hart/hart_search.cpp
    hart/hart_device_info.cpp
    hart/hart_zero_trim.cpp
    hart/hart_device_reset.cpp
    hart/hart_write_params.cpp
    hart/hart_factory_recovery.cpp
    hart/hart_current_check.cpp
    hart/hart_leave_fixed_current.cpp
    hart/hart_current_trim.cpp
    hart/hart_sensor_trim.cpp
    hart/hart_auto_check.cpp
  )
endif()
