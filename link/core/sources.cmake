# The core of the library: the shared record, the step scheduler, the host
# notifications, the task codes and the fixed texts in the record's code
# page (converted by orvel_cp1251, which link/CMakeLists.txt builds apart for
# the hosts too).
list(APPEND ORVEL_CORE_SOURCES
  core/cp1251_texts.cpp
  core/dev_record.cpp
  core/hart_block.cpp
  core/notify.cpp
  core/scheduler.cpp
  core/tasks.cpp
)
