#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>
#include <utility>
#include <vector>

class LKAppContext;

// The base of the script objects the shell offers an application. A subclass names the methods
// it exports with their argument counts and answers their calls, which run on the script thread
// with the arguments as values.
class LKJSLumoraStore : public pf::Object {
public:
    explicit LKJSLumoraStore(const pf::Ref<LKAppContext>& appContext);

    pf::Ref<LKAppContext> appContext() const { return _appContext.strongRef(); }

    virtual std::vector<std::pair<std::string, size_t>> exportedMethods() const { return {}; }
    // `arguments` holds exactly the exported count, missing ones null.
    virtual pf::Value callMethod(const std::string& name, const pf::Value::Array& arguments) { return {}; }

private:
    pf::Weak<LKAppContext> _appContext;
};
