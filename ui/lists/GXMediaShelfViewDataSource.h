#pragma once

#include "platform/base/IndexPath.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>

class GXControl;
class GXMediaShelfView;

// What a media shelf asks of whoever feeds it. Index paths are (section, column). Every answer
// defaults to "not answered" (nullopt); a present null control means "none for this one".
class GXMediaShelfViewDataSource {
public:
    virtual std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) { return std::nullopt; }
    virtual std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<std::string> mediaShelfItemIDForIndexPath(GXMediaShelfView&, const pf::IndexPath&) {
        return std::nullopt;
    }
    // A present null: no datum has the identifier.
    virtual std::optional<pf::Ref<pf::IndexPath>> mediaShelfIndexPathForItemID(GXMediaShelfView&, const std::string&) {
        return std::nullopt;
    }
    virtual std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<int32_t> numberOfFlatColumnsInMediaShelf(GXMediaShelfView&) { return std::nullopt; }

protected:
    ~GXMediaShelfViewDataSource() = default;
};
