#pragma once

#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXImage.h"

#include <optional>
#include <string>

class KRXFeedAuthenticationElement;
class KRXMerchant;

// A channel's sign-in texts: the channel's own strings, each falling back to the framework's
// default; its logo resource as the title image; its last user name kept under its identifier.
class KRXFeedAuthenticationResources : public GXUserPasswordAuthenticationResources {
public:
    explicit KRXFeedAuthenticationResources(pf::Ref<KRXMerchant> merchant);
    static pf::Ref<KRXFeedAuthenticationResources> resourcesWithMerchant(pf::Ref<KRXMerchant> merchant);

    const pf::Ref<KRXMerchant>& merchant() const { return _merchant; }

protected:
    ~KRXFeedAuthenticationResources() override = default;
    std::optional<pf::Value> computedValue(const std::string& key) const override;

    // A page's own text for a sign-in key (nullopt: ask the channel). The time-out message is
    // never the page's.
    virtual std::optional<std::string> pageText(const std::string& key) const {
        (void)key;
        return std::nullopt;
    }
    // The page's own title image; null: the channel's logo.
    virtual pf::Ref<KRXImage> pageTitleImage() const { return nullptr; }

private:
    pf::Ref<KRXMerchant> _merchant;
};

// The texts of a property-list page of type authentication, over the channel's.
class PlistResources final : public KRXFeedAuthenticationResources {
public:
    PlistResources(pf::Value dictionary, pf::Ref<KRXMerchant> merchant);
    const pf::Value& dictionary() const { return _dictionary; }

protected:
    ~PlistResources() override = default;
    std::optional<std::string> pageText(const std::string& key) const override;
    pf::Ref<KRXImage> pageTitleImage() const override;

private:
    pf::Value _dictionary;
};

// The texts of an "authentication" page element, over its channel's.
class FeedElementResources final : public KRXFeedAuthenticationResources {
public:
    explicit FeedElementResources(pf::Ref<KRXFeedAuthenticationElement> element);
    const pf::Ref<KRXFeedAuthenticationElement>& feedElement() const { return _feedElement; }

protected:
    ~FeedElementResources() override = default;
    std::optional<std::string> pageText(const std::string& key) const override;
    pf::Ref<KRXImage> pageTitleImage() const override;

private:
    pf::Ref<KRXFeedAuthenticationElement> _feedElement;
};
