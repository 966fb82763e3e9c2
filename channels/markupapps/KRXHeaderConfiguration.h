#pragma once

#include "channels/markupapps/KRXTextConfiguration.h"
#include "platform/base/Geometry.h"
#include "platform/services/KRXNormalization.h"

#include <cstdint>
#include <string>
#include <vector>

// The layout of a header element: which kind of control shows it, its texts, and the size a
// divider header is boxed to (kept normalised, read in screen points).
class KRXHeaderConfiguration final : public pf::Object {
public:
    const std::vector<std::string>& allowedLayouts() const { return _allowedLayouts; }
    void setAllowedLayouts(std::vector<std::string> layouts) { _allowedLayouts = std::move(layouts); }
    // The framework's numbering: 0 left, 1 right, 2 centre.
    int32_t defaultTitleAlignment() const { return _defaultTitleAlignment; }
    void setDefaultTitleAlignment(int32_t alignment) { _defaultTitleAlignment = alignment; }
    const pf::Ref<KRXTextConfiguration>& titleConfiguration() const { return _titleConfiguration; }
    const pf::Ref<KRXTextConfiguration>& subtitleConfiguration() const { return _subtitleConfiguration; }
    const pf::Ref<KRXTextConfiguration>& descriptionConfiguration() const { return _descriptionConfiguration; }
    pf::Size size() const { return KRXNormToSize(_size); }
    const pf::Size& normalizedSize() const { return _size; }
    void setSize(pf::Size normalized) { _size = normalized; }

private:
    ~KRXHeaderConfiguration() override = default;

    std::vector<std::string> _allowedLayouts;
    int32_t _defaultTitleAlignment = 0;
    const pf::Ref<KRXTextConfiguration> _titleConfiguration = pf::make<KRXTextConfiguration>();
    const pf::Ref<KRXTextConfiguration> _subtitleConfiguration = pf::make<KRXTextConfiguration>();
    const pf::Ref<KRXTextConfiguration> _descriptionConfiguration = pf::make<KRXTextConfiguration>();
    pf::Size _size;
};
