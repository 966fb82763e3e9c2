/*
 * Supplies the steps that a paged menu of collections leaves to its subclass: the section handler,
 * the document for a page, and the rows' info read from a loaded document. The document that
 * pageDocument builds is of the same class that infoFromDocument casts back to, so the two must
 * change together.
 */
#include "youtube/WQUYTVideosCollectionMenuController.h"

#include "ui/controllers/GXControllerStack.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTCollectionListSectionHandler.h"
#include "youtube/WQUYTCollectionsDocument.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"

// The spec must not be null, as it is read here. The base is initialised before the members, so
// the spec is moved away only after its identifier and title have been read.
WQUYTVideosCollectionMenuController::WQUYTVideosCollectionMenuController(pf::Ref<WQUYTCollectionsDocumentSpec> spec,
                                                                         pf::Ref<WQUYTAssetsInfo> assetsInfo)
    : WQUYTFeedSubMenuController(spec, spec->identifier(), channelHeader(spec->title())),
      _collectionsSpec(std::move(spec)), _initialAssetsInfo(std::move(assetsInfo)) {}

WQUYTVideosCollectionMenuController::~WQUYTVideosCollectionMenuController() = default;

pf::IRef<WQUYTListSectionHandling> WQUYTVideosCollectionMenuController::makeSectionHandler() {
    return pf::make<WQUYTCollectionListSectionHandler>(listDataSourceAspect(), pf::Ref<GXControllerStack>(stack()));
}

pf::Ref<WQUYTDocument> WQUYTVideosCollectionMenuController::pageDocument(uint32_t startIndex, uint32_t count) {
    pf::Ref<WQUYTCollectionsDocument> document = _collectionsSpec->collectionsDocument();
    document->setStartIndex(startIndex);
    document->setCount(count);
    return document;
}

pf::Ref<WQUYTAssetsInfo> WQUYTVideosCollectionMenuController::infoFromDocument(
    const WQUYTDocument& document, std::optional<pf::Date> timeStamp) const {
    // The cast is unchecked: it holds only for documents made by pageDocument.
    return WQUYTAssetsInfo::infoFromCollectionsDocumentTimeStamp(
        static_cast<const WQUYTCollectionsDocument&>(document), timeStamp);
}
