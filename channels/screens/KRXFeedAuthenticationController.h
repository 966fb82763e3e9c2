#pragma once

#include "accounts/GXUserPasswordAuthenticationController.h"

class KRXFeedAuthenticationElement;
class GXMerchant;

// The sign-in screen of a channel page of kind "authentication": the user-name and password
// sign-in of the channel's account type with the page's texts. After a successful sign-in it
// gives its place to the page the page names to load next, or leaves when it names none.
class KRXFeedAuthenticationController final : public GXUserPasswordAuthenticationController {
public:
    // Null when the channel's account type has no manager or no user-name and password sign-in.
    static pf::Ref<KRXFeedAuthenticationController> initWithFeedElement(KRXFeedAuthenticationElement& element);
    static pf::Ref<KRXFeedAuthenticationController> initWithDictionary(const pf::Value& dictionary);

    KRXFeedAuthenticationController(pf::Ref<GXUserPasswordAuthenticator> authenticator,
                                    pf::IRef<GXAuthenticationResources> resources);

    // The user-name and password authenticator of the merchant's account type, or null.
    static pf::Ref<GXUserPasswordAuthenticator> authenticatorForMerchant(const pf::Ref<GXMerchant>& merchant);

protected:
    ~KRXFeedAuthenticationController() override = default;

private:
    static pf::Ref<KRXFeedAuthenticationController> make(const pf::Ref<GXMerchant>& merchant,
                                                          pf::IRef<GXAuthenticationResources> pageResources,
                                                          const std::optional<std::string>& urlAfterAuth);
};
