# The core of the library: the shared record, the step scheduler, the host
# notifications and the task codes.
list(APPEND ORVEL_CORE_SOURCES
  core/cp1251.cpp
  core/dev_record.cpp
  core/hart_block.cpp
  core/notify.cpp
  core/scheduler.cpp
  core/tasks.cpp
)
