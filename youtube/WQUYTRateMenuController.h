#pragma once

#include "youtube/WQUYTVideoMenuController.h"

// Like or dislike a video. One choice is sent, and only while the internet is there; the menu
// closes itself when the answer is in, whatever it was.
class WQUYTRateMenuController final : public WQUYTVideoMenuController {
public:
    WQUYTRateMenuController(pf::Ref<WQUYTMediaAsset> asset, pf::Ref<KRXImage> blurImage);

    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 2; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override;
    bool listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

private:
    ~WQUYTRateMenuController() override;

    bool _itemPreviouslySelected = false;
};
