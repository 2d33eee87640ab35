# How the build spends less time compiling, without changing what it makes.
#
# Most of a source file's compile time here is parsing headers (a few
# thousand lines of code of our own against several hundred thousand of
# headers), windows.h the largest. So it is parsed once per build into a
# precompiled header that every C++ target of the program reuses, and once
# more for the test programs. The standard library's headers stay out: with
# them precompiled, this compiler warns (-Warray-bounds, inside wchar.h) where
# it does not without, although the code it makes is the same.
#
# The test programs' own files (GoogleTest's assertions expand to much code)
# are compiled at -O1: they are not shipped, and their time goes to Wine, not
# to their code. The layers' libraries, the program, the demo and the
# benchmark tools keep the release level, so that the benchmarks measure the
# program as it ships.
#
# Included once, at the end of the top-level list, when every target exists.

set(program_headers <windows.h>)
set(test_optimization -O1)

# Every target below DIR, subfolders first.
function(targets_below dir out)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found)
  foreach(subdir ${subdirs})
    targets_below(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  list(APPEND found ${targets})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether TARGET compiles C++ of its own.
function(compiles_cxx target out)
  get_target_property(type ${target} TYPE)
  get_target_property(sources ${target} SOURCES)
  set(${out} FALSE PARENT_SCOPE)
  if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$" AND sources)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# ccache compiles a file with a precompiled header only when told that the
# header's macros and time stamps may be taken as they are; otherwise it
# passes the compile through uncached.
function(precompiled_headers target)
  target_precompile_headers(${target} ${ARGN})
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
                 env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
                 ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
endfunction()

set(layers platform base language setup removal)
if(TARGET test_support)
  precompiled_headers(test_support PRIVATE ${program_headers})
  target_compile_options(test_support PRIVATE ${test_optimization})
endif()
precompiled_headers(platform PRIVATE ${program_headers})

targets_below(${CMAKE_SOURCE_DIR} all_targets)
foreach(target ${all_targets})
  if(target STREQUAL "platform" OR target STREQUAL "test_support")
    continue()
  endif()
  compiles_cxx(${target} cxx)
  if(NOT cxx)
    continue()
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links)
  endif()
  if("test_support" IN_LIST links)
    target_compile_options(${target} PRIVATE ${test_optimization})
    precompiled_headers(${target} REUSE_FROM test_support)
  elseif(target IN_LIST layers)
    precompiled_headers(${target} REUSE_FROM platform)
  else()
    foreach(layer ${layers})
      if(layer IN_LIST links)
        precompiled_headers(${target} REUSE_FROM platform)
        break()
      endif()
    endforeach()
  endif()
endforeach()
