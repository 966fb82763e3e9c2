# The engine's library exports entries that its headers do not declare (the execution time limit
# and the collector's timer switch; platform/foundation/JavaScriptCoreEntries.h declares them).
# Scripts only ever run with a time limit, so a library without one of them stops the build here.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

set(_VIMMERA_JSC_ENTRIES_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(_vimmera_jsc_links library result body)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_LIBRARIES ${library})
  set(CMAKE_REQUIRED_INCLUDES ${_VIMMERA_JSC_ENTRIES_ROOT})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("
    #include \"platform/foundation/JavaScriptCoreEntries.h\"
    static bool stop(JSContextRef, void*) { return true; }
    int main(int argc, char**) {
      if (argc > 99) return stop(nullptr, nullptr);
      ${body}
      return 0;
    }" ${result})
  cmake_pop_check_state()
endfunction()

# LIBRARY: the imported target to link against; VERSION: the package version found, for the message.
function(vimmera_check_javascriptcore_entries library version)
  set(_entries JSContextGroupSetExecutionTimeLimit JSContextGroupClearExecutionTimeLimit JSDisableGCTimer)
  _vimmera_jsc_links(${library} VIMMERA_JSC_HAS_TIME_LIMIT_ENTRIES "
      if (argc > 1) {
        JSDisableGCTimer();
        JSContextGroupRef group = JSContextGroupCreate();
        JSContextGroupSetExecutionTimeLimit(group, 1, stop, nullptr);
        JSContextGroupClearExecutionTimeLimit(group);
      }")
  if(VIMMERA_JSC_HAS_TIME_LIMIT_ENTRIES)
    return()
  endif()
  # Name what is missing: one program per entry.
  foreach(_entry ${_entries})
    _vimmera_jsc_links(${library} VIMMERA_JSC_HAS_${_entry}
      "void* volatile entry = reinterpret_cast<void*>(&${_entry}); if (argc > 1) return entry == nullptr;")
    if(NOT VIMMERA_JSC_HAS_${_entry})
      message(FATAL_ERROR "JavaScriptCore ${version} does not export ${_entry}, which running scripts "
                          "with a time limit needs")
    endif()
  endforeach()
  message(FATAL_ERROR "A program calling ${_entries} does not link against JavaScriptCore ${version}")
endfunction()
