#pragma once

#include "platform/base/Error.h"

#include <cstdint>
#include <string>

struct _xmlError;

// Gathers what libxml2 reports about one parse or validation, so that its messages end up in the
// error's user info rather than on stderr. One collector per context: nothing is shared between
// threads.
struct KRXXMLErrorCollector {
    std::string message;
    int64_t line = 0;
    bool sawDoctype = false;

    // libxml2's structured-error callback; `context` is the collector.
    static void collect(void* context, _xmlError* error);

    pf::Ref<pf::Error> errorWithCode(int64_t code, const char* fallback) const;
};
