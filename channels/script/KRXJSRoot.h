#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JSBase.h>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class GXDateSkeletonFormatter;
class KRXJSContext;
namespace pf {
class Timer;
}

// The native object behind a context's `krx`: page loading, parsing, timers, local times, the
// channel's store receipt, sign-in state and the screen saver's photos. Which functions exist
// depends on the context's configuration.
class KRXJSRoot final : public pf::Object, public KRXJSObject {
public:
    // Null when the engine refuses the class. Inside the context.
    static pf::Ref<KRXJSRoot> initWithContextJsContext(KRXJSContext& context, JSContextRef js);

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override;
    const pf::Ref<KRXJSContext>& context() const { return _context; }

    // Handles are decimal numbers of one process-wide count, never given twice.
    std::string _startTimerRepeatingContextCallbackThisObjectArgsArgCount(double milliseconds, bool repeating,
                                                                          JSContextRef js, JSObjectRef callback,
                                                                          JSObjectRef thisObject,
                                                                          const JSValueRef args[], size_t argCount);
    void _clearTimer(const std::optional<std::string>& handle);
    size_t timerCountForTesting() const;

    // The date formatted from the template for the root's locale; null and a log line when the
    // arguments are not a date and a template.
    pf::Value _localtimeContextException(const pf::Value& arguments);

    // Templates kept prepared; the least recently used goes first.
    static constexpr size_t kDateFormatterCacheSize = 32;
    size_t dateFormatterCountForTesting() const;

    KRXJSRoot(pf::Ref<KRXJSContext> context, std::string locale);

private:
    ~KRXJSRoot() override;

    struct KRXJSTimerContext;
    void _timerFired(const std::string& handle);

    const pf::Ref<KRXJSContext> _context;
    const std::string _locale;
    JSObjectRef _jsObjectRef = nullptr;

    mutable std::mutex _timersLock;
    std::map<std::string, std::shared_ptr<KRXJSTimerContext>> _timers;

    mutable std::mutex _formatterLock;
    // Most recently used first.
    std::list<std::pair<std::string, std::shared_ptr<GXDateSkeletonFormatter>>> _dateFormatterCache;
};
