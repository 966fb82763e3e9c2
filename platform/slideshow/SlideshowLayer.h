#pragma once

#include "platform/base/Object.h"
#include "platform/slideshow/SlideshowEffectContainer.h"

#include <vector>

namespace pf {

// A layer of the document: its effect containers in playing order.
class SlideshowLayer final : public Object {
public:
    const std::vector<Ref<SlideshowEffectContainer>>& effectContainers() const { return _containers; }
    std::vector<Ref<SlideshowEffectContainer>>& mutableEffectContainers() { return _containers; }

private:
    std::vector<Ref<SlideshowEffectContainer>> _containers;
};

}  // namespace pf
