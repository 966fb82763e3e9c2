# The engine's library exports entries that its headers do not declare (the execution time limit
# and the collector's timer switch; platform/foundation/JavaScriptCoreEntries.h declares them).
# Scripts are only run with a time limit, so a library without one of them stops the build here.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

# LIBRARY: the target to link against; VERSION: the package version found, for the message.
function(vimmera_check_javascriptcore_entries library version)
  foreach(_entry JSContextGroupSetExecutionTimeLimit JSContextGroupClearExecutionTimeLimit JSDisableGCTimer)
    cmake_push_check_state(RESET)
    set(CMAKE_REQUIRED_LIBRARIES ${library})
    set(CMAKE_REQUIRED_INCLUDES ${PROJECT_SOURCE_DIR})
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("
      #include \"platform/foundation/JavaScriptCoreEntries.h\"
      static bool stop(JSContextRef, void*) { return true; }
      int main(int argc, char**) {
        // Calls all three, so the program links only when the library has every one.
        if (argc > 1) {
          JSDisableGCTimer();
          JSContextGroupRef group = JSContextGroupCreate();
          JSContextGroupSetExecutionTimeLimit(group, 1, stop, nullptr);
          JSContextGroupClearExecutionTimeLimit(group);
        }
        return reinterpret_cast<void*>(&${_entry}) == nullptr;
      }" VIMMERA_JSC_HAS_${_entry})
    cmake_pop_check_state()
    if(NOT VIMMERA_JSC_HAS_${_entry})
      message(FATAL_ERROR "JavaScriptCore ${version} does not export ${_entry}, which running scripts "
                          "with a time limit needs")
    endif()
  endforeach()
endfunction()
