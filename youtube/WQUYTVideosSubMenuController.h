#pragma once

#include "youtube/WQUYTFeedSubMenuController.h"

#include <atomic>

class WQUYTVideosDocumentSpec;
namespace pf {
class Notification;
}

// The videos of one video feed. A playlist feed plays on from the chosen video into the next
// ones; a favourites screen reloads from page 1 whenever a favourite changes or a newer
// favourites screen opens.
class WQUYTVideosSubMenuController final : public WQUYTFeedSubMenuController {
public:
    static pf::Ref<WQUYTVideosSubMenuController> controllerWithSpec(pf::Ref<WQUYTVideosDocumentSpec> spec) {
        return controllerWithSpecAssetsInfo(std::move(spec), nullptr);
    }
    static pf::Ref<WQUYTVideosSubMenuController> controllerWithSpecAssetsInfo(pf::Ref<WQUYTVideosDocumentSpec> spec,
                                                                            pf::Ref<WQUYTAssetsInfo> assetsInfo);
    WQUYTVideosSubMenuController(pf::Ref<WQUYTVideosDocumentSpec> spec, pf::Ref<WQUYTAssetsInfo> assetsInfo);

    // With a first page, the first video starts playing as the screen is pushed.
    bool playWhenPushed() const { return _playWhenPushed.load(); }
    void setPlayWhenPushed(bool play) { _playWhenPushed.store(play); }
    const pf::Ref<WQUYTVideosDocumentSpec>& videosSpec() const { return _videosSpec; }

    void _invalidateFavoritesNotification(pf::Notification* notification);

protected:
    ~WQUYTVideosSubMenuController() override;
    pf::IRef<WQUYTListSectionHandling> makeSectionHandler() override;
    pf::Ref<WQUYTAssetsInfo> firstPage() const override { return _initialAssetsInfo; }
    void configureSection(WQUYTAssetsListSection& section) const override;
    pf::Ref<WQUYTDocument> pageDocument(uint32_t startIndex, uint32_t count) override;
    pf::Ref<WQUYTAssetsInfo> infoFromDocument(const WQUYTDocument& document,
                                              std::optional<pf::Date> timeStamp) const override;
    void didInstallFirstPage() override;

private:
    pf::Ref<WQUYTVideosDocumentSpec> _videosSpec;
    pf::Ref<WQUYTAssetsInfo> _initialAssetsInfo;
    std::atomic<bool> _playWhenPushed{false};
    pf::Ref<pf::Object> _favoritesObserver;
};
