list(APPEND ORVEL_CORE_SOURCES
  frame/cp1251.cpp
  frame/dev_record.cpp
  frame/hart_block.cpp
  frame/notify.cpp
  frame/scheduler.cpp
  frame/tasks.cpp
)
