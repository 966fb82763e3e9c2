#pragma once

#include "platform/base/IndexPath.h"

#include <optional>

class GXMediaShelfView;

// What a media shelf tells and asks whoever drives it. Every operation is optional: the
// notices do nothing by default and the two questions answer "not answered" (nullopt), so the
// shelf falls back to its own properties.
class GXMediaShelfViewDelegate {
public:
    // Answers whether the delegate took the selection; nullopt when it does not handle it.
    virtual std::optional<bool> mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<bool> mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath&) {
        return std::nullopt;
    }
    virtual void mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath&) {}
    // A gap in points, used as it is.
    virtual std::optional<double> horizontalGapForMediaShelf(GXMediaShelfView&) { return std::nullopt; }
    // A fraction of the shelf's width, clamped by the shelf.
    virtual std::optional<double> coverflowMarginForMediaShelf(GXMediaShelfView&) { return std::nullopt; }

protected:
    ~GXMediaShelfViewDelegate() = default;
};
