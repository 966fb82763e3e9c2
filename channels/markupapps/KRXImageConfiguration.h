#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/services/KRXNormalization.h"

#include <string>

// How one image of a control is converted: which placeholder it falls back to and the size the
// control reserves for it. The size is kept normalised and read in screen points.
class KRXImageConfiguration final : public pf::Object {
public:
    bool mustUseDefaultPlaceholder() const { return _mustUseDefaultPlaceholder; }
    void setMustUseDefaultPlaceholder(bool must) { _mustUseDefaultPlaceholder = must; }
    // Empty when there is none.
    const std::string& defaultPlaceholder() const { return _defaultPlaceholder; }
    void setDefaultPlaceholder(std::string name) { _defaultPlaceholder = std::move(name); }
    pf::Size preferredSize() const { return KRXNormToSize(_preferredSize); }
    const pf::Size& normalizedPreferredSize() const { return _preferredSize; }
    void setPreferredSize(pf::Size normalized) { _preferredSize = normalized; }

private:
    ~KRXImageConfiguration() override = default;

    bool _mustUseDefaultPlaceholder = false;
    std::string _defaultPlaceholder;
    pf::Size _preferredSize;
};
