#pragma once

#include "media/model/GXChapter.h"

#include <string>

class PFMetadataItem;
class PFTimedMetadataGroup;

// A chapter of a file or stream built from one timed-metadata group: its span is the group's,
// its name the group's title item (read when that item has loaded), its picture the group's
// artwork item. Main thread.
class HNAVChapter final : public GXChapter {
public:
    // Null without a group or an asset id, or when the group's range is not valid.
    static pf::Ref<HNAVChapter> chapterWithTimedMetadataGroupAssetID(const pf::Ref<PFTimedMetadataGroup>& group,
                                                                     const std::optional<std::string>& assetID);

    const pf::Ref<PFMetadataItem>& titleMetadataItem() const { return _titleMetadataItem; }
    const pf::Ref<PFMetadataItem>& imageMetadataItem() const { return _imageMetadataItem; }
    // A new title item cancels the old one's load; its string becomes the name once loaded.
    void _setTitleMetadataItem(pf::Ref<PFMetadataItem> item);
    void _setImageMetadataItem(pf::Ref<PFMetadataItem> item) { _imageMetadataItem = std::move(item); }

    // The trick-play proxy of the artwork item, when there is one and the chapter has an id.
    pf::IRef<GXImageProxy> imageProxy() const override;
    // Also drops the title item, so a pending name never arrives.
    void invalidate() override;

private:
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
    HNAVChapter() = default;
    ~HNAVChapter() override;

    pf::Ref<PFMetadataItem> _titleMetadataItem;
    pf::Ref<PFMetadataItem> _imageMetadataItem;
};
