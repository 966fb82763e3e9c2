#pragma once

#include "accounts/GXAuthenticationResources.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

class GXMerchant;
class KRXFeedAuthenticationElement;

// The page texts of a channel's sign-in screen: one maker for an "authentication" page element,
// one for a page dictionary's "authentication-resources" with the channel it belongs to. The
// catalog screens install them; with none installed (or a maker that answers null) the sign-in
// screen shows the account type's own texts. Main thread only.
struct KRXFeedAuthenticationResourcesMakers {
    using ElementMaker = std::function<pf::IRef<GXAuthenticationResources>(KRXFeedAuthenticationElement& element)>;
    using DictionaryMaker = std::function<pf::IRef<GXAuthenticationResources>(const pf::Value& resources,
                                                                              const pf::Ref<GXMerchant>& merchant)>;
    ElementMaker forElement;
    DictionaryMaker forDictionary;

    static const KRXFeedAuthenticationResourcesMakers& installed() { return slot(); }
    static void install(KRXFeedAuthenticationResourcesMakers makers) { slot() = std::move(makers); }

private:
    static KRXFeedAuthenticationResourcesMakers& slot() {
        static KRXFeedAuthenticationResourcesMakers makers;
        return makers;
    }
};
