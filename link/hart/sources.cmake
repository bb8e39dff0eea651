list(APPEND ORVEL_CORE_SOURCES
  hart/hart_block.cpp
  hart/hart_record_text.cpp
  hart/hart_response_texts.cpp
  hart/hart_unit_texts.cpp
  hart/hart_device_types.cpp
  hart/hart_table_text.cpp
  hart/hart_frame.cpp
  hart/hart_reply.cpp
)
