# The library's top: the entry point SetTask, the task table that joins
# task codes to the task modules' first steps, and start-up (initial record,
# continuation defaults). Nothing below includes these.
list(APPEND ORVEL_CORE_SOURCES
  api/record_init.cpp
  api/task_table.cpp
  api/library.cpp
  api/library_seams.cpp
  api/set_task.cpp
)
