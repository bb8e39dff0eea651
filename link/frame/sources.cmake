list(APPEND ORVEL_CORE_SOURCES
  frame/cp1251.cpp
  frame/dev_record.cpp
  frame/library.cpp
  frame/notify.cpp
  frame/scheduler.cpp
  frame/set_task.cpp
  frame/tasks.cpp
)
