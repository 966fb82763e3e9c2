#pragma once

#include "platform/base/Value.h"

#include <functional>

// What assets and collections share: validity, an identifier, and a way to hand themselves to
// code that acts on them later.
class GXMediaObject {
public:
    virtual bool isValid() const = 0;
    virtual pf::Value mediaObjectID() const = 0;

    // The selector arrives already bound to its target; an object only decides when it runs.
    // Both base classes run it at once.
    virtual void performSelectorTarget(const std::function<void()>& selector) {
        if (selector) selector();
    }
    virtual void performSelectorTargetWithObject(
        const std::function<void(const pf::Value&)>& selector, const pf::Value& object) {
        if (selector) selector(object);
    }

protected:
    ~GXMediaObject() = default;
};
