# orvel_link_closure(<target> <out-var>): every target <target> links,
# directly or through the libraries it links, as written in the build (Qt's
# imported targets by their names, e.g. Qt6::Widgets). The linker's
# --as-needed may drop an unused library from the program, so this is the
# stricter view of what a program depends on. Call it once every target is
# defined (the tests' folders are added last).
function(orvel_link_closure target out_var)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    # $<LINK_ONLY:lib> and $<LINK_LIBRARY:feature,lib> name a library too.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" item "${item}")
    string(REGEX REPLACE "^\\$<LINK_LIBRARY:[^,]+,(.+)>$" "\\1" item "${item}")
    if(NOT TARGET "${item}")
      # An imported target defined in another folder (imported targets
      # are seen only where their package was found) counts by its name.
      if(item MATCHES "::" AND NOT item IN_LIST seen)
        list(APPEND seen ${item})
      endif()
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    set(linked)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND linked ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND linked ${interface})
    endif()
    list(APPEND queue ${linked})
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()
