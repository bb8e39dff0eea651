# HART master: tables, pure frame codec, link-layer I/O and task steps.
list(APPEND ORVEL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/hart_record_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hart_response_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hart_unit_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hart_device_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hart_table_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hart_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hart_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hart_reply.cpp
)
