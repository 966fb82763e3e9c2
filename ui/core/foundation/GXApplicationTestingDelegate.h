#pragma once

#include "platform/base/Value.h"

#include <string>

namespace pf {
class Error;
}

// What a screen that runs a named performance test (the YouTube channel's test screen) tells
// whoever started it: the test started, finished, or failed with an error (or none). Each is
// optional; the application implements them and passes them to the test harness.
class GXApplicationTestingDelegate {
public:
    virtual void startedTest(const std::string& name, const pf::Value& options) {
        (void)name;
        (void)options;
    }
    virtual void finishedTest(const std::string& name, const pf::Value& options) {
        (void)name;
        (void)options;
    }
    virtual void failedTest(const std::string& name, const pf::Value& options, const pf::Error* error) {
        (void)name;
        (void)options;
        (void)error;
    }

protected:
    ~GXApplicationTestingDelegate() = default;
};
