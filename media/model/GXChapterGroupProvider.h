#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <vector>

class GXChapterGroup;

// Adopted by assets that carry chapter groups (the feed video asset).
class GXChapterGroupProvider {
public:
    virtual int32_t chapterGroupCount() const = 0;
    virtual bool hasChapterGroupAtIndex(int32_t index) const = 0;
    virtual pf::Ref<GXChapterGroup> chapterGroupAtIndex(int32_t index) const = 0;
    virtual std::vector<pf::Ref<GXChapterGroup>> chapterGroups() const = 0;

protected:
    ~GXChapterGroupProvider() = default;
};
