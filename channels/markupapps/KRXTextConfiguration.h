#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>

// How one text of a control is converted: attributes that replace the caller's defaults (null
// keeps them) and a line count (-1 leaves the text element's own).
class KRXTextConfiguration final : public pf::Object {
public:
    const pf::Value& defaultAttributes() const { return _defaultAttributes; }
    void setDefaultAttributes(pf::Value attributes) { _defaultAttributes = std::move(attributes); }
    int32_t maxLines() const { return _maxLines; }
    void setMaxLines(int32_t lines) { _maxLines = lines; }

private:
    ~KRXTextConfiguration() override = default;

    pf::Value _defaultAttributes;
    int32_t _maxLines = -1;
};
