#pragma once

#include "accounts/KRXChannelTokenIssuerInterface.h"
#include "platform/base/Object.h"

#include <JavaScriptCore/JSBase.h>

#include <atomic>
#include <mutex>
#include <optional>

class KRXJSContext;
namespace pf {
class JSProtectedValue;
class Notification;
}

// One script's request for its cloud-account token (krx.parvelAuthToken): it shows the cloud
// account's sign-in and, at the first account activity, asks the token issuer for a token of
// this channel's own (the issuer may ask the user first); it answers the callback once with
// {"authToken", "personId"} or {"error": "No auth token"}, and keeps itself until it has.
class KRXJSParvelAuthContext final : public pf::Object {
public:
    // Inside the context; null when the context is not a channel context.
    static pf::Ref<KRXJSParvelAuthContext> initWithContextCallback(JSContextRef js, JSObjectRef callback);

    // Pushes the sign-in after the current evaluation.
    void retrieveParvelAuthToken();
    void ParvelAuthChanged(pf::Notification* notification);

    const pf::Ref<KRXJSContext>& context() const { return _context; }

    KRXJSParvelAuthContext(pf::Ref<KRXJSContext> context, pf::Ref<pf::JSProtectedValue> callback);

private:
    ~KRXJSParvelAuthContext() override;
    void answer();
    void reply(std::optional<KRXChannelTokenIssuerInterface::ChannelToken> token);

    const pf::Ref<KRXJSContext> _context;
    const pf::Ref<pf::JSProtectedValue> _callback;
    std::mutex _lock;
    pf::Ref<pf::Object> _observation;
    pf::Ref<KRXJSParvelAuthContext> _keepAlive;
    std::atomic<bool> _answered{false};
};
