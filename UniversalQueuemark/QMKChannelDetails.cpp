/*
 * Reads a channel's details from a dictionary, field by field in the constructor, and formats a
 * one-line description of them for people to read.
 */
#include "UniversalQueuemark/QMKChannelDetails.h"

#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "platform/base/Format.h"


QMKChannelDetails::QMKChannelDetails(const pf::Value& dictionary) {
    const pf::Value& d = dictionary;
    // A missing flag takes the fallback, false unless the call says otherwise.
    auto flag = [&](const char* key, bool fallback = false) { return qmk_boolForKeyDefaultValue(d, key, fallback); };
    _channelID = qmk_optionalStringForKey(d, "id");
    _name = qmk_optionalStringForKey(d, "name");
    _appAdamIDs = qmk_arrayForKey(d, "appAdamIds");
    _appBundleIDs = qmk_arrayForKey(d, "appBundleIds");
    _appName = qmk_optionalStringForKey(d, "appName");
    // Without the key no URL is parsed and the field keeps its default-constructed value.
    if (auto store = qmk_optionalStringForKey(d, "appStoreUrl")) _appStoreURL = pf::URL::URLWithString(*store);
    _isSubscribed = flag("isSubscribed");
    _isLumora = flag("isLumora");
    _isFirstParty = flag("isFirstParty");
    _isQueuemarkEnabled = flag("isQueuemarkEnabled");
    _requiresSubscriptionForConsent = flag("requiresSubscriptionInfoForConsent");
    _requiresAccountLevelConsent = flag("requiresAccountLevelConsent");
    // The key is spelled differently from the field; renaming the field must leave the key alone.
    _shouldPromptForConsentOnSubscriptionChange = flag("shouldPromptOnSubscriptionInfoChange");
    _rateLimit = qmk_dictionaryForKey(d, "rateLimit");
    _shouldIncludeInConsent = flag("shouldIncludeInConsent");
    // The one flag that falls back to true: a dictionary that leaves the key out keeps tracking
    // on.
    _shouldTrackPlayActivity = flag("trackPlayActivity", true);
}

QMKChannelDetails::~QMKChannelDetails() = default;

std::string QMKChannelDetails::description() const {
    std::string bundles;
    // The separator goes before every element but the first, so "a" and "b" give "a, b" and an
    // empty array gives an empty string.
    for (size_t i = 0; i < _appBundleIDs.count(); ++i) {
        if (i) bundles += ", ";
        bundles += _appBundleIDs[i].stringValue();
    }
    return pf::format("%@ %@ - ID: %@ - Bundles: %@", pf::Object::description(), _name.value_or("(null)"),
                      _channelID.value_or("(null)"), bundles);
}
