#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <optional>
#include <string>

class KRXFeedDocument;
class KRXFeedMerchant;

// Attributes of a global property, as the script engine knows them.
inline constexpr unsigned kKRXJSPropertyAttributeNone = 0;
inline constexpr unsigned kKRXJSPropertyAttributeReadOnly = 1 << 1;
inline constexpr unsigned kKRXJSPropertyAttributeDontEnum = 1 << 2;
inline constexpr unsigned kKRXJSPropertyAttributeDontDelete = 1 << 3;

// The context pages' scripts run in. The script engine installs how contexts are made; until it
// does, there is none and pages are built without scripts.
class KRXJSContext : public pf::Object {
public:
    static constexpr int kKRXJSContextConfigurationPage = 1;

    // A page context holds its page weakly: the page owns the context.
    using Maker = std::function<pf::Ref<KRXJSContext>(
        int configuration, const pf::Ref<KRXFeedMerchant>& merchant,
        const pf::Ref<KRXFeedDocument>& feedDocument)>;
    static void setContextMaker(Maker maker);

    // Null when no script engine is installed.
    static pf::Ref<KRXJSContext> contextWithConfigurationMerchantFeedDocument(
        int configuration, const pf::Ref<KRXFeedMerchant>& merchant,
        const pf::Ref<KRXFeedDocument>& feedDocument);

    // Runs the block with the engine on the context's own terms (its thread, its lock) and
    // returns once it has run, so the block may use the caller's locals.
    virtual void evaluate(const std::function<void(KRXJSContext& context)>& block) = 0;
    // Loads and runs the script; `completion` is called exactly once, on any thread.
    virtual void evaluateScriptAtURLCompletionHandler(const std::optional<pf::URL>& url,
                                                      std::function<void()> completion) = 0;
    // Within evaluate: sets a property of the global object.
    virtual void setGlobalPropertyAttributes(const std::string& name, pf::Ref<pf::Object> value,
                                             unsigned attributes) = 0;
    // Tears the context down; nothing runs in it afterwards.
    virtual void destroy() = 0;

protected:
    KRXJSContext() = default;
    ~KRXJSContext() override = default;
};
