#include "ui/core/display/GXDisplayMode.h"

#include "platform/base/Format.h"
#include "platform/graphics/PFDisplayMode.h"

GXDisplayMode::GXDisplayMode(pf::Ref<PFDisplayMode> displayMode, double refreshRate,
                             bool isVirtual)
    : _displayMode(std::move(displayMode)), _refreshRate(refreshRate), _isVirtual(isVirtual) {}

GXDisplayMode::~GXDisplayMode() = default;

uint32_t GXDisplayMode::width() const { return _displayMode ? _displayMode->width() : 0; }
uint32_t GXDisplayMode::height() const { return _displayMode ? _displayMode->height() : 0; }

bool GXDisplayMode::isEqual(const pf::Object& other) const {
    auto* mode = dynamic_cast<const GXDisplayMode*>(&other);
    if (!mode || mode->_refreshRate != _refreshRate) return false;
    if (!_displayMode || !mode->_displayMode) return _displayMode == mode->_displayMode;
    return _displayMode->isEqual(*mode->_displayMode);
}

size_t GXDisplayMode::hash() const {
    return (_displayMode ? _displayMode->hash() : 0) ^ std::hash<double>()(_refreshRate);
}

std::string GXDisplayMode::description() const {
    return pf::format("mode:%@ refreshRate:%f isVirtual:%@", _displayMode.get(), _refreshRate,
                      _isVirtual ? "YES" : "NO");
}
