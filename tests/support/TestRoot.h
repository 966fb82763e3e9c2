#pragma once

#include <string>

namespace vtest {

// A fresh temporary box root for one test: $VIMMERA_ROOT points at it while the object lives,
// and the folder is removed afterwards.
class TestRoot {
public:
    TestRoot();
    ~TestRoot();
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;

    const std::string& path() const { return _path; }
    // `relative` below the root, e.g. "var/mobile/Library/Preferences".
    std::string pathFor(const std::string& relative) const;

private:
    std::string _path;
    std::string _previous;
    bool _hadPrevious = false;
};

}  // namespace vtest
