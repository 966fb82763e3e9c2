#pragma once

#include "platform/base/Object.h"

#include <cstdint>

// What an event change of a carousel counts: presses absorbed into it while it was pending
// (activeSkipCount), and those its predecessor had absorbed (skipCount), which UI delegates
// read to hurry presses that follow each other quickly.
class KRXCarouselViewUIOpTypeEventInfo final : public pf::Object {
public:
    KRXCarouselViewUIOpTypeEventInfo() = default;

    uint32_t skipCount() const { return _skipCount; }
    void setSkipCount(uint32_t count) { _skipCount = count; }
    uint32_t activeSkipCount() const { return _activeSkipCount; }
    void setActiveSkipCount(uint32_t count) { _activeSkipCount = count; }

private:
    ~KRXCarouselViewUIOpTypeEventInfo() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    uint32_t _skipCount = 0;
    uint32_t _activeSkipCount = 0;
};
