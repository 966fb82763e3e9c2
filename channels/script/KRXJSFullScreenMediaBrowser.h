#pragma once

#include "channels/script/KRXJSFullScreenMediaBrowserControlInterface.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <JavaScriptCore/JavaScript.h>

#include <mutex>

class KRXJSContext;

// The script side of a `FullScreenMediaBrowser` object, its private data: what `show` recorded
// (`jsInfo`: the items' ids, the last value of each property, the like pictures) and the native
// browser it drives. Everything here runs inside the context; the browser's work is queued for
// the main thread after the evaluation.
class KRXJSFullScreenMediaBrowser final : public pf::Object {
public:
    explicit KRXJSFullScreenMediaBrowser(pf::Ref<KRXJSContext> context);

    static constexpr int32_t kTypeDefault = 0;
    static constexpr int32_t kTypeFullScreenOnly = 1;
    static constexpr int32_t kTypeCommentsScreenOnly = 2;

    pf::Value jsInfo() const;
    void setJsInfo(pf::Value jsInfo);
    const pf::IRef<KRXJSFullScreenMediaBrowserControlInterface>& control() const { return _control; }
    const pf::Ref<KRXJSContext>& context() const { return _context; }

    // Main thread: between the `show` that put the browser up and its end. A `show` meanwhile
    // only changes the items; each `show` keeps the script object from the collector until the
    // browser it showed or changed has gone.
    bool isUp() const { return _up; }
    void setUp(bool up) { _up = up; }

    // Records the value under "Properties"; false when it equals the one recorded already.
    bool recordPropertyValue(const std::string& name, const pf::Value& value);

    // Inside the context: registers the class and answers its constructor.
    static JSObjectRef makeConstructor(JSContextRef js);

private:
    ~KRXJSFullScreenMediaBrowser() override;

    const pf::Ref<KRXJSContext> _context;
    const pf::IRef<KRXJSFullScreenMediaBrowserControlInterface> _control;
    mutable std::mutex _lock;
    pf::Value _jsInfo;
    bool _up = false;
};
