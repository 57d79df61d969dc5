# The build's tools ask for their large memory in huge pages (cmake/tool-memory.cpp): the compiler, the
# assembler and the linker through their launchers, moc through its wrapper. On the virtual machines the
# project is built on a page fault is a trip to the hypervisor, and a cold build spent a third of its CPU
# time on them; with huge pages a cold build on two cores takes a fifth less. The layer is compiled here,
# when the build is configured, and tried once; should either fail, the tools run as they are.
#   TAVARO_TOOL_ENV   the environment the tools run with (a list of NAME=value), empty without the layer
option(TAVARO_TOOL_HUGE_PAGES "Run the compiler, linker and moc with their memory in huge pages" ON)

set(TAVARO_TOOL_ENV)
if(TAVARO_TOOL_HUGE_PAGES AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(tool_memory_source ${CMAKE_CURRENT_LIST_DIR}/tool-memory.cpp)
  set(tool_memory ${CMAKE_BINARY_DIR}/tavaro-tool-memory.so)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tool_memory_source})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -O2 -g0 -shared -fPIC -fno-exceptions
                          -o ${tool_memory} ${tool_memory_source}
                  RESULT_VARIABLE tool_memory_built OUTPUT_QUIET ERROR_VARIABLE tool_memory_error)
  if(tool_memory_built EQUAL 0)
    # glibc's own allocator: huge pages on request, and its heap grown 64 MB at a time
    set(tool_env LD_PRELOAD=${tool_memory} GLIBC_TUNABLES=glibc.malloc.hugetlb=1:glibc.malloc.top_pad=67108864)
    execute_process(COMMAND env ${tool_env} ${CMAKE_CXX_COMPILER} --version
                    RESULT_VARIABLE tool_memory_runs OUTPUT_QUIET ERROR_QUIET)
    if(tool_memory_runs EQUAL 0)
      set(TAVARO_TOOL_ENV ${tool_env})
    endif()
  endif()
  if(NOT TAVARO_TOOL_ENV)
    message(STATUS "The build's tools run without huge pages: ${tool_memory_error}")
  endif()
endif()
