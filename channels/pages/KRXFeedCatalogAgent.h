#pragma once

#include "channels/pages/KRXCatalogAgent.h"

#include <cstdint>
#include <string>

class GXControl;

// The channels' catalog agent: a loaded response becomes a page document and its control on a
// background queue, a broken page a readable error, and a property-list response goes to the
// store's agent, as do store objects and item playback. Stateless; one shared instance.
class KRXFeedCatalogAgent final : public KRXCatalogAgent {
public:
    static KRXFeedCatalogAgent& shared();
    // The channel agent for scripts' page dictionaries and the page sign-in texts of the sign-in
    // screens. Once, at start-up.
    static void installStartupService();

    // Request properties load as a URL document for the merchant; anything else is the store's.
    pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant) override;
    // 401 posts GXAsyncControlRequiresAuthentication and builds nothing.
    void processResponseDocument(const pf::Ref<KRXURLDocument>& document) override;
    void playStoreItem(const pf::Value& item) override;
    void playItem(const pf::Value& item) override;

    // How a request token shows in error lines and alerts: scheme, host, port and path of its URL
    // (the query may carry a session's secrets), else the token's own text.
    static std::string displayURLForMetadata(const pf::Value& metadata);
    // The title of a page that could not be built, by the page error's code.
    static std::string titleForPageErrorCode(int64_t code);
};
