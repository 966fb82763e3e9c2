/*
 * Gives the shell a handle on a channel's script context without showing it the context class. The
 * factory looks the merchant up, makes an application context for it and wraps that in a shared
 * handle. The handle passes evaluations on and destroys the context on request or when its last
 * owner lets go.
 */
#include "channels/script/KRXJSContextFactory.h"

#include "channels/script/KRXJSContext.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "ui/controllers/GXController.h"

namespace {

// The shell's view of one script context; destroying the view ends the context.
class ContextHandle final : public KRXScriptContextInterface {
public:
    explicit ContextHandle(pf::Ref<KRXJSContext> context) : _context(std::move(context)) {}
    // Also runs after an explicit destroy(), so the context must accept being destroyed twice.
    ~ContextHandle() override { _context->destroy(); }

    void evaluateScriptAtURLCompletionHandler(const std::string& url, std::function<void(bool)> completion) override {
        _context->evaluateScriptAtURLCompletionHandler(pf::URL::URLWithString(url), std::move(completion));
    }
    void evaluateScriptCompletionHandler(const std::string& script, std::function<void(bool)> completion) override {
        // The source URL is left empty, and the completion goes to the main queue, as it does for
        // a fetched script.
        _context->evaluateScriptSourceURLCompletionQueueCompletionHandler(script, "", pf::DispatchQueue::main(),
                                                                          std::move(completion));
    }
    void destroy() override { _context->destroy(); }

private:
    const pf::Ref<KRXJSContext> _context;
};

}  // namespace

KRXJSContextFactory& KRXJSContextFactory::shared() {
    static auto* factory = new KRXJSContextFactory();
    return *factory;
}

std::shared_ptr<KRXScriptContextInterface> KRXJSContextFactory::contextForMerchant(const std::string& merchantIdentifier) {
    pf::Ref<KRXMerchant> merchant = KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier(merchantIdentifier);
    pf::Ref<KRXJSContext> context =
        KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationApplication, merchant);
    // An unknown identifier ends here too: without a merchant the context maker answers null.
    if (!context) return nullptr;
    return std::make_shared<ContextHandle>(context);
}
