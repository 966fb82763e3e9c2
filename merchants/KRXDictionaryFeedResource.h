#pragma once

#include "merchants/KRXFeedResource.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <mutex>
#include <string>

// Named values held in memory (a channel's values of one visit). Any thread: every read, write
// and clear takes the lock, so a reader sees a value whole or not at all.
class KRXDictionaryFeedResource : public pf::Object, public KRXReadWriteFeedResource {
public:
    KRXDictionaryFeedResource() = default;

    // Null for an empty name or one without a value.
    pf::Value feedResourceNamed(const std::string& name) override;
    // An empty name changes nothing; a null value removes the name.
    void setFeedResourceNamed(const pf::Value& value, const std::string& name) override;
    void clearFeedResources() override;

protected:
    ~KRXDictionaryFeedResource() override = default;

    pf::Value::Dictionary _prefs;
    std::mutex _prefsLock;
};
