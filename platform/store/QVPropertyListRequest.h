#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>

// A property-list POST to a bag URL, with the active account's
// identifier; `answer` runs once on the main queue with the answer dictionary or an error.
void QVPostPropertyListToStore(const char* bagKey, const pf::Value& body,
                   std::function<void(pf::Value answer, pf::Ref<pf::Error> error)> answer);
