#pragma once

#include "UniversalQueuemark/QMKException.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <optional>
#include <string>

// What the service knows of a channel: its applications, its subscription and consent rules and
// whether its play activity is tracked.
class QMKChannelDetails final : public pf::Object {
public:
    // Always details; anything but a dictionary leaves every field empty and every flag false
    // (except tracking, which is on unless the service turns it off).
    static pf::Ref<QMKChannelDetails> initWithDictionary(const pf::Value& dictionary) {
        return pf::make<QMKChannelDetails>(dictionary);
    }
    // Throws a QMKException "QMKChannelDetailsInitException": details are only read (defined here
    // for the reason QMKChannel::init gives).
    static pf::Ref<QMKChannelDetails> init() { throw QMKException("QMKChannelDetailsInitException", "-init not supported"); }

    explicit QMKChannelDetails(const pf::Value& dictionary);

    const std::optional<std::string>& channelID() const { return _channelID; }
    const std::optional<std::string>& name() const { return _name; }
    const pf::Value& appAdamIDs() const { return _appAdamIDs; }
    const pf::Value& appBundleIDs() const { return _appBundleIDs; }
    const std::optional<std::string>& appName() const { return _appName; }
    const pf::URL& appStoreURL() const { return _appStoreURL; }
    bool isSubscribed() const { return _isSubscribed; }
    bool isLumora() const { return _isLumora; }
    bool isFirstParty() const { return _isFirstParty; }
    bool isQueuemarkEnabled() const { return _isQueuemarkEnabled; }
    bool requiresSubscriptionForConsent() const { return _requiresSubscriptionForConsent; }
    bool requiresAccountLevelConsent() const { return _requiresAccountLevelConsent; }
    bool shouldPromptForConsentOnSubscriptionChange() const { return _shouldPromptForConsentOnSubscriptionChange; }
    const pf::Value& rateLimit() const { return _rateLimit; }
    bool shouldIncludeInConsent() const { return _shouldIncludeInConsent; }
    bool shouldTrackPlayActivity() const { return _shouldTrackPlayActivity; }
    // The media store's own channels are always there.
    bool isAppInstalled() const { return _isLumora; }

    std::string description() const override;

private:
    ~QMKChannelDetails() override;
    std::optional<std::string> _channelID;
    std::optional<std::string> _name;
    pf::Value _appAdamIDs;
    pf::Value _appBundleIDs;
    std::optional<std::string> _appName;
    pf::URL _appStoreURL;
    bool _isSubscribed = false;
    bool _isLumora = false;
    bool _isFirstParty = false;
    bool _isQueuemarkEnabled = false;
    bool _requiresSubscriptionForConsent = false;
    bool _requiresAccountLevelConsent = false;
    bool _shouldPromptForConsentOnSubscriptionChange = false;
    pf::Value _rateLimit;
    bool _shouldIncludeInConsent = false;
    bool _shouldTrackPlayActivity = true;
};
