#pragma once

#include "platform/base/Value.h"

#include <string>

// A channel screen that holds more than its own page's script: a call meant for the page on top
// (the player's now-playing notices) goes through it, so the pages it shows hear it too.
class KRXFeedControllerJSMessaging {
public:
    virtual ~KRXFeedControllerJSMessaging() = default;
    // Calls the function (a dotted path from the global object) with the arguments, after the
    // running evaluation of each context it reaches.
    virtual void callJavaScriptFunctionWithArguments(const std::string& path, const pf::Value& arguments) = 0;
};
