/*
 * Builds a chapter from a timed metadata group: the times come from the group's range, the title
 * and artwork from its items. The name may arrive later, because a title whose text is not loaded
 * yet is requested asynchronously and applied on the main queue. The current title item decides
 * whether a late answer still counts, so replacing or dropping it cancels the old load and makes
 * its result void.
 */
#include "media/engine/HNAVChapter.h"

#include "media/images/GXImageProxy.h"
#include "media/trickplay/HNVideoImageProxy.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFMetadataItem.h"

pf::Ref<HNAVChapter> HNAVChapter::chapterWithTimedMetadataGroupAssetID(const pf::Ref<PFTimedMetadataGroup>& group,
                                                                       const std::optional<std::string>& assetID) {
    if (!group || !assetID) return nullptr;
    const pf::MediaTimeRange& range = group->timeRange();
    // An indefinite span would give a chapter without an end: only numbers make one.
    if (!range.isValid() || !range.start.isNumeric() || !range.duration.isNumeric()) return nullptr;
    double start = range.start.seconds();
    // The range holds a duration, the chapter an end: start 90 and duration 30 give 120.
    double end = start + range.duration.seconds();
    pf::Ref<HNAVChapter> chapter = makeTimeChapter<HNAVChapter>(assetID, start, end);
    if (!chapter) return nullptr;
    pf::Ref<PFMetadataItem> title, image;
    for (const auto& item : group->items()) {
        // The first item of each kind wins; later duplicates are ignored.
        if (!title && item->commonKey() == PFMetadataCommonKeyTitle) title = item;
        if (!image && item->commonKey() == PFMetadataCommonKeyArtwork) image = item;
    }
    if (title) chapter->_setTitleMetadataItem(title);
    if (image) chapter->_setImageMetadataItem(image);
    return chapter;
}

HNAVChapter::~HNAVChapter() {
    if (_titleMetadataItem) _titleMetadataItem->cancelLoading();
}

void HNAVChapter::_setTitleMetadataItem(pf::Ref<PFMetadataItem> item) {
    // Setting the same item again must not cancel its own load.
    if (item == _titleMetadataItem) return;
    if (_titleMetadataItem) _titleMetadataItem->cancelLoading();
    _titleMetadataItem = std::move(item);
    if (!_titleMetadataItem) return;
    switch (_titleMetadataItem->statusOfValueForKeyError("stringValue")) {
    case PFKeyValueStatusLoaded:
        setName(_titleMetadataItem->stringValue());
        return;
    case PFKeyValueStatusLoading:
        return;  // the load under way names the chapter when it finishes
    default:
        break;
    }
    // The completion holds the chapter: it must live to hear how its name load ended.
    pf::Ref<HNAVChapter> chapter(this);
    pf::Ref<PFMetadataItem> asked = _titleMetadataItem;
    asked->loadValuesAsynchronouslyForKeysCompletionHandler({"stringValue"}, [chapter, asked] {
        // The comparison and the renaming run together on the main queue, whichever thread the
        // completion arrives on.
        pf::DispatchQueue::main()->async([chapter, asked] {
            // A title replaced or dropped meanwhile no longer names the chapter.
            if (chapter->_titleMetadataItem != asked) return;
            // A failed or cancelled load leaves the name as it was.
            if (asked->statusOfValueForKeyError("stringValue") == PFKeyValueStatusLoaded)
                chapter->setName(asked->stringValue());
        });
    });
}

pf::IRef<GXImageProxy> HNAVChapter::imageProxy() const {
    if (identifier().empty() || !_imageMetadataItem) return nullptr;
    return HNVideoImageProxy::imageProxyWithIdentifierMetadataItem(identifier(), _imageMetadataItem);
}

void HNAVChapter::invalidate() {
    GXChapter::invalidate();
    // Clearing the title cancels its load and makes a completion already queued fail its
    // comparison.
    _setTitleMetadataItem(nullptr);
}
