#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <vector>

// The counts of one section of a container view.
class GXContainerViewSectionInfo final : public pf::Object {
public:
    int32_t numberOfItems = 0;
    bool hasHeader = false;
};

// The counts a container view read from its data source at its last reload.
class GXContainerViewDataCache final : public pf::Object {
public:
    int32_t numberOfItems = 0;
    int32_t numberOfColumns = 0;
    std::vector<pf::Ref<GXContainerViewSectionInfo>> sectionInfos;
};
