#pragma once

#include "youtube/WQUYTVideoMenuController.h"

namespace pf {
class Notification;
}

// Posted, with no object, when a rating request of the rating menu has ended.
inline constexpr const char* kYTSubmittedRatingNotification = "YTSubmittedRatingNotification";

// A video's options: rate it, save it to or remove it from the favourites, flag it. A rating
// or a flag is sent once per menu; choosing it again only sounds the limit.
class WQUYTOptionsMenuController final : public WQUYTVideoMenuController {
public:
    WQUYTOptionsMenuController(pf::Ref<WQUYTMediaAsset> asset, pf::Ref<KRXImage> blurImage);

    bool isRated() const { return _rated; }
    bool isFlagged() const { return _flagged; }

    void wasExhumed() override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 3; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

private:
    ~WQUYTOptionsMenuController() override;
    void _ratingSubmitted(pf::Notification*);

    bool _rated = false;
    bool _flagged = false;
    pf::Ref<pf::Object> _ratingObserver;
};
