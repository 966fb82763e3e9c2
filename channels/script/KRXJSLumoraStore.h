#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <optional>

class KRXJSContext;
namespace pf {
class Notification;
}

// The store channel's "lmrs": who is signed in to the store, with which store front, which
// restrictions and location settings apply, store-flavoured requests, and the script's callbacks
// "onAccountChange" and "onURLBagDidLoad".
class KRXJSLumoraStore final : public pf::Object, public KRXJSObject {
public:
    // Null (with a log line) for any other channel's context, or when the engine refuses the class.
    static pf::Ref<KRXJSLumoraStore> initWithContextJsContext(KRXJSContext& context, JSContextRef js);

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { finalize(); }
    void finalize();
    const pf::Ref<KRXJSContext>& context() const { return _context; }
    std::optional<int64_t> lastAccountID() const { return _lastAccountID; }

    // Any thread: each only asks the context to call the script.
    void _accountStoreChanged(pf::Notification* notification);
    void _URLBagDidLoad(pf::Notification* notification);

    explicit KRXJSLumoraStore(pf::Ref<KRXJSContext> context);

private:
    ~KRXJSLumoraStore() override;

    JSObjectRef _jsObjectRef = nullptr;
    const pf::Ref<KRXJSContext> _context;
    // Read and written only inside the context.
    std::optional<int64_t> _lastAccountID;
};
