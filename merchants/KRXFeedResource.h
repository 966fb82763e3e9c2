#pragma once

#include "platform/base/Value.h"

#include <string>

// Values a channel keeps for its pages (preferences, session values, resource bundles), read by
// name. Every channel merchant answers it.
class KRXReadOnlyFeedResource {
public:
    virtual pf::Value feedResourceNamed(const std::string& name) = 0;

protected:
    ~KRXReadOnlyFeedResource() = default;
};

// A feed resource that page scripts and actions may also change.
class KRXReadWriteFeedResource : public KRXReadOnlyFeedResource {
public:
    virtual void setFeedResourceNamed(const pf::Value& value, const std::string& name) = 0;
    virtual void clearFeedResources() = 0;

protected:
    ~KRXReadWriteFeedResource() = default;
};
