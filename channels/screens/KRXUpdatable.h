#pragma once

#include "platform/base/Value.h"

class KRXFeedRootElement;

// A channel screen or control that can take a newer version of its page in place.
class KRXUpdatable {
public:
    virtual void updateWithPropertyList(const pf::Value& propertyList) = 0;
    virtual void updateWithFeedElement(KRXFeedRootElement& element) = 0;

protected:
    ~KRXUpdatable() = default;
};
