/*
 * Declares the menu that lists collections, starting from rows its creator has already loaded. The
 * info given at construction serves as the first page, and the spec makes the documents for the
 * pages asked for through pageDocument.
 */
#pragma once

#include "youtube/WQUYTFeedSubMenuController.h"

class WQUYTCollectionListSectionHandler;
class WQUYTCollectionsDocumentSpec;

// The playlists or subscriptions of a collections feed; each row opens that collection's videos.
class WQUYTVideosCollectionMenuController final : public WQUYTFeedSubMenuController {
public:
    static pf::Ref<WQUYTVideosCollectionMenuController> controllerWithSpecAssetsInfo(
        pf::Ref<WQUYTCollectionsDocumentSpec> spec, pf::Ref<WQUYTAssetsInfo> assetsInfo) {
        return pf::make<WQUYTVideosCollectionMenuController>(std::move(spec), std::move(assetsInfo));
    }
    WQUYTVideosCollectionMenuController(pf::Ref<WQUYTCollectionsDocumentSpec> spec,
                                        pf::Ref<WQUYTAssetsInfo> assetsInfo);

protected:
    ~WQUYTVideosCollectionMenuController() override;
    pf::IRef<WQUYTListSectionHandling> makeSectionHandler() override;
    // Hands out the info from construction, so no document is made here for these rows.
    pf::Ref<WQUYTAssetsInfo> firstPage() const override { return _initialAssetsInfo; }
    pf::Ref<WQUYTDocument> pageDocument(uint32_t startIndex, uint32_t count) override;
    pf::Ref<WQUYTAssetsInfo> infoFromDocument(const WQUYTDocument& document,
                                              std::optional<pf::Date> timeStamp) const override;

private:
    // Also passed to the base; kept here in its own type because pageDocument asks it for a new
    // document each time.
    pf::Ref<WQUYTCollectionsDocumentSpec> _collectionsSpec;
    pf::Ref<WQUYTAssetsInfo> _initialAssetsInfo;
};
