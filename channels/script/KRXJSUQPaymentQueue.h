#pragma once

#include <JavaScriptCore/JavaScript.h>

// "krx.UQDefaultPaymentQueue" (class "UQPaymentQueue"): the channel's payment queue for its
// script, over a JSUQPaymentQueueTransactionObserver.
class KRXJSUQPaymentQueue {
public:
    static constexpr const char* kClassName = "UQPaymentQueue";

    // The queue object (null when the engine refuses the class or the context is not a channel's).
    static JSObjectRef makeDefaultQueueInContext(JSContextRef js);
    // The numeric and text purchase constants, put on "krx".
    static void addConstantsToObjectInContext(JSObjectRef krx, JSContextRef js);
};
