#include "channels/pages/KRXFeedAuthenticationResources.h"

#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/script/KRXFeedMerchant.h"
#include "merchants/KRXMerchant.h"
#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"

namespace {

// The sign-in keys and the names the channel's string table gives them.
struct TextKey {
    const char* key;
    const char* channelKey;
    bool fromPage;  // the time-out message is only ever the channel's
};

constexpr TextKey kTextKeys[] = {
    {"connectionString", "connection-string", true},
    {"accountNameTitle", "account-name-title", true},
    {"accountNameInstructions", "account-name-instructions", true},
    {"accountNameLabel", "account-name-label", true},
    {"accountNameFootnote", "account-name-footnote", true},
    {"accountPasswordTitle", "account-password-title", true},
    {"accountPasswordInstructions", "account-password-instructions", true},
    {"accountPasswordLabel", "account-password-label", true},
    {"authenticationFailureTitle", "failure-title", true},
    {"authenticationFailureInstructions", "failure-instructions", true},
    {"authenticationTimeoutMessage", "timeout-message", false},
};

const TextKey* textKey(const std::string& key) {
    for (const TextKey& entry : kTextKeys)
        if (key == entry.key) return &entry;
    return nullptr;
}

}  // namespace

KRXFeedAuthenticationResources::KRXFeedAuthenticationResources(pf::Ref<KRXMerchant> merchant)
    : _merchant(std::move(merchant)) {}

pf::Ref<KRXFeedAuthenticationResources> KRXFeedAuthenticationResources::resourcesWithMerchant(
    pf::Ref<KRXMerchant> merchant) {
    return pf::make<KRXFeedAuthenticationResources>(std::move(merchant));
}

std::optional<pf::Value> KRXFeedAuthenticationResources::computedValue(const std::string& key) const {
    const std::string identifier = _merchant ? _merchant->identifier().value_or("") : std::string();
    if (const TextKey* text = textKey(key)) {
        if (text->fromPage)
            if (std::optional<std::string> own = pageText(key)) return pf::Value(*own);
        if (_merchant) {
            // A channel without the string answers the key itself (or nothing).
            std::string channel = _merchant->localizedStringForKey(text->channelKey);
            if (!channel.empty() && channel != text->channelKey) return pf::Value(channel);
        }
        return std::nullopt;  // the framework's default
    }
    if (key == "titleImage") {
        if (pf::Ref<KRXImage> own = pageTitleImage()) return pf::Value(own);
        pf::Value logo = _merchant ? _merchant->feedResourceNamed("com.zelto.authentication-logo.png") : pf::Value();
        pf::Ref<KRXImage> image = logo.isNull() ? nullptr : imageForImageSpec(logo);
        return image ? pf::Value(image) : pf::Value();
    }
    if (key == "defaultUserNameKey") return pf::Value(pf::format("%@.account.username", identifier));
    if (key == "defaultPasswordKey") return pf::Value(pf::format("%@.account.password", identifier));
    if (key == "clientIdentifierForTextHistoryStorage") return pf::Value(identifier);
    if (key == "behaviorIdentifierForTextHistoryStorage") return pf::Value(std::string("logInUserName"));
    if (key == "clientsForTextHistoryDisplay") return pf::Value::array({pf::Value(std::string("allTextEntryClients"))});
    if (key == "behaviorsForTextHistoryDisplay") return pf::Value::array({pf::Value(std::string("logInUserName"))});
    return std::nullopt;
}

PlistResources::PlistResources(pf::Value dictionary, pf::Ref<KRXMerchant> merchant)
    : KRXFeedAuthenticationResources(std::move(merchant)), _dictionary(std::move(dictionary)) {}

std::optional<std::string> PlistResources::pageText(const std::string& key) const {
    const TextKey* text = textKey(key);
    if (!text || !_dictionary.isDictionary()) return std::nullopt;
    pf::Value value = _dictionary[text->channelKey];
    return value.isString() ? std::optional<std::string>(value.stringValue()) : std::nullopt;
}

pf::Ref<KRXImage> PlistResources::pageTitleImage() const {
    if (!_dictionary.isDictionary()) return nullptr;
    pf::Value spec = _dictionary["title-image"];
    return spec.isNull() ? nullptr : imageForImageSpec(spec);
}

FeedElementResources::FeedElementResources(pf::Ref<KRXFeedAuthenticationElement> element)
    : KRXFeedAuthenticationResources(element ? pf::Ref<KRXMerchant>(element->merchant()) : nullptr),
      _feedElement(std::move(element)) {}

std::optional<std::string> FeedElementResources::pageText(const std::string& key) const {
    if (!_feedElement) return std::nullopt;
    const KRXFeedAuthenticationElement& e = *_feedElement;
    if (key == "connectionString") return e.connectionString();
    if (key == "accountNameTitle") return e.accountNameTitle();
    if (key == "accountNameInstructions") return e.accountNameInstructions();
    if (key == "accountNameLabel") return e.accountNameLabel();
    if (key == "accountNameFootnote") return e.accountNameFootnote();
    if (key == "accountPasswordTitle") return e.accountPasswordTitle();
    if (key == "accountPasswordInstructions") return e.accountPasswordInstructions();
    if (key == "accountPasswordLabel") return e.accountPasswordLabel();
    if (key == "authenticationFailureTitle") return e.failureTitle();
    if (key == "authenticationFailureInstructions") return e.failureInstructions();
    return std::nullopt;
}

pf::Ref<KRXImage> FeedElementResources::pageTitleImage() const {
    if (!_feedElement || !_feedElement->image()) return nullptr;
    std::optional<std::string> url = _feedElement->image()->url();
    return url ? imageForImageSpec(pf::Value(*url)) : nullptr;
}
