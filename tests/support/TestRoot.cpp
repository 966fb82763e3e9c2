/*
 * Makes a uniquely named folder, points the variable at it, and on destruction restores the
 * variable before deleting the folder. Objects that overlap must therefore end in reverse order.
 */
#include "tests/support/TestRoot.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vtest {

TestRoot::TestRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vimmera-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
    if (const char* previous = std::getenv("VIMMERA_ROOT")) {
        // The flag tells a variable set to nothing from one not set at all.
        _previous = previous;
        _hadPrevious = true;
    }
    setenv("VIMMERA_ROOT", _path.c_str(), 1);
}

TestRoot::~TestRoot() {
    if (_hadPrevious)
        setenv("VIMMERA_ROOT", _previous.c_str(), 1);
    else
        unsetenv("VIMMERA_ROOT");
    std::error_code ignored;  // a leftover temporary folder is not worth failing a test over
    std::filesystem::remove_all(_path, ignored);
}

std::string TestRoot::pathFor(const std::string& relative) const {
    return (std::filesystem::path(_path) / relative).string();
}

}  // namespace vtest
