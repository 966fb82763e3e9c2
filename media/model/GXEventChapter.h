#pragma once

#include "media/model/GXChapter.h"

#include <mutex>

// One event of a live broadcast, as a date chapter with artwork. Its artwork address may be read
// on another thread than the one that built the chapter.
class GXEventChapter final : public GXChapter {
public:
    static pf::Ref<GXEventChapter> chapterWithAssetIDStartDateEndDate(
        const std::optional<std::string>& assetID, std::optional<pf::Date> startDate,
        std::optional<pf::Date> endDate);

    std::optional<std::string> artworkURL() const;
    void setArtworkURL(std::optional<std::string> url);
    // A new URL image proxy for the artwork address; null without one.
    pf::IRef<GXImageProxy> imageProxy() const override;

private:
    GXEventChapter() = default;
    ~GXEventChapter() override;
    friend class GXChapter;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    mutable std::mutex _lock;
    std::optional<std::string> _artworkURL;
};
