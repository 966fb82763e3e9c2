#pragma once

#include "platform/base/IndexPath.h"
#include "platform/base/Object.h"
#include "ui/controls/GXDecorativeControls.h"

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

    // The section header of a shelf whose filled sections are set apart: a divider before a
    // filled section that follows another filled one, none otherwise.
    pf::Ref<GXControl> dividerBeforeFilledSection(GXMediaShelfView& shelf, int32_t section) {
        if (mediaShelfNumberOfColumnsInSection(shelf, section).value_or(0) == 0) return nullptr;
        for (int32_t earlier = 0; earlier < section; ++earlier) {
            if (mediaShelfNumberOfColumnsInSection(shelf, earlier).value_or(0) > 0) {
                auto divider = pf::make<GXVerticalDividerControl>();
                divider->setHeightStyle(1);
                return divider;
            }
        }
        return nullptr;
    }
};
