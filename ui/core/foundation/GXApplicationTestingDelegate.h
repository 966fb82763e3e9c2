#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

// Hears how a test screen's test goes; the application is the delegate of its test screens. Every
// operation is optional: a delegate that does not care about one leaves its default, which ignores it.
class GXApplicationTestingDelegate {
public:
    virtual void startedTestOptions(const std::string& name, const pf::Value& options) {
        (void)name;
        (void)options;
    }
    virtual void finishedTestOptions(const std::string& name, const pf::Value& options) {
        (void)name;
        (void)options;
    }
    virtual void failedTestOptionsError(const std::string& name, const pf::Value& options,
                                        const pf::Ref<pf::Error>& error) {
        (void)name;
        (void)options;
        (void)error;
    }

protected:
    ~GXApplicationTestingDelegate() = default;
};
