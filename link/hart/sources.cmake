list(APPEND ORVEL_CORE_SOURCES
  hart/hart_record_text.cpp
  hart/hart_response_texts.cpp
  hart/hart_unit_texts.cpp
  hart/hart_device_types.cpp
  hart/hart_table_text.cpp
  hart/hart_frame.cpp
  hart/hart_reply.cpp
  hart/hart_current_math.cpp
)
# The link layer's I/O and the HART tasks' steps.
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
