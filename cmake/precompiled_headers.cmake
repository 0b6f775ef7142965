# The JSON library and GoogleTest are the heaviest headers the host includes: the AddressSanitizer build
# compiles them once, into two precompiled headers (one for the host's code, one with GoogleTest for
# the suites), and every C++ target of ours reuses the one for its side. A target added to any
# folder's list gets it without a line of its own.
set(paneloom_pch_source ${CMAKE_CURRENT_LIST_DIR}/precompiled_header.cpp)
# GCC 12 loses, through a precompiled header, that code inlined from the standard headers is theirs,
# and its array checks then report it (a false -Warray-bounds in char_traits.h, in mingw-w64's wchar.h)
# in every build but the one with AddressSanitizer, the slowest by far: only that one uses them.
if(NOT PANELOOM_SANITIZE MATCHES "address" OR CMAKE_CROSSCOMPILING)
  set(paneloom_precompiled_headers OFF)
else()
  set(paneloom_precompiled_headers ON)
  # GTK's pkg-config flags give the window shell -pthread, which defines a macro the headers read: every
  # native target compiles with it, so that one precompiled header fits all.
  add_compile_options(-pthread)
endif()

# A target that holds only a precompiled header of the libraries given (whose headers it names). The
# libraries' own options (GoogleTest's -DGTEST_HAS_PTHREAD=1, say) change what their headers declare,
# so every target of the folder and those below it compiles with them, as the header was.
function(paneloom_add_precompiled_header target)
  if(NOT paneloom_precompiled_headers)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 pch "" "" "HEADERS;LIBRARIES")
  foreach(library IN LISTS pch_LIBRARIES)
    get_target_property(library_options ${library} INTERFACE_COMPILE_OPTIONS)
    if(library_options)
      add_compile_options(${library_options})
    endif()
  endforeach()
  add_library(${target} STATIC ${paneloom_pch_source})
  target_link_libraries(${target} PRIVATE ${pch_LIBRARIES})
  target_precompile_headers(${target} PRIVATE ${pch_HEADERS})
endfunction()

# The targets defined in a folder and the folders below it.
function(paneloom_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    paneloom_targets_under(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every folder is added; the suites' header is made where GoogleTest is found. A target
# with options of its own (a different entry point, say) would not match the precompiled header's
# compilation, so it compiles its headers itself.
function(paneloom_reuse_precompiled_headers)
  if(NOT paneloom_precompiled_headers)
    return()
  endif()
  paneloom_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    string(FIND "${source_dir}/" "${CMAKE_SOURCE_DIR}/" in_sources)
    string(FIND "${source_dir}/" "${CMAKE_SOURCE_DIR}/tests/" in_tests)
    if(in_tests EQUAL 0)
      set(pch paneloom_test_pch)
    else()
      set(pch paneloom_host_pch)
    endif()
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$" OR NOT sources OR target STREQUAL pch
       OR NOT in_sources EQUAL 0 OR NOT TARGET ${pch})
      continue()
    endif()
    get_target_property(pch_options ${pch} COMPILE_OPTIONS)
    if(options STREQUAL pch_options)
      target_precompile_headers(${target} REUSE_FROM ${pch})
    endif()
  endforeach()
endfunction()
