#include "youtube/WQUYTVideosTestController.h"

#include "platform/base/Error.h"
#include "ui/controllers/GXControllerStack.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

pf::Ref<WQUYTVideosTestController> WQUYTVideosTestController::controllerWithSpecTestOptions(
    pf::Ref<WQUYTVideosDocumentSpec> spec, std::string test, pf::Value options) {
    return pf::make<WQUYTVideosTestController>(std::move(spec), std::move(test), std::move(options));
}

WQUYTVideosTestController::WQUYTVideosTestController(pf::Ref<WQUYTVideosDocumentSpec> spec, std::string test,
                                                     pf::Value options)
    : _documentLoader(pf::make<WQUYTDocumentLoader>(pf::IWeak<WQUYTDocumentLoaderDelegate>(this))),
      _spec(std::move(spec)),
      _test(std::move(test)),
      _testOptions(std::move(options)) {
    if (_spec) setIdentifier(_spec->identifier().value_or(""));
}

WQUYTVideosTestController::~WQUYTVideosTestController() {
    _documentLoader->setDelegate(nullptr);
    _documentLoader->cancelAllDocuments();
}

pf::Ref<GXController> WQUYTVideosTestController::playTestController(const std::string& test, const pf::Value& options,
                                                                    GXApplicationTestingDelegate& delegate) {
    auto screen = controllerWithSpecTestOptions(WQUYTVideosDocumentSpec::videosDocumentSpecForType(WQUYTFeedTypeFeatured),
                                                test, options);
    if (auto* object = dynamic_cast<pf::Object*>(&delegate))
        screen->setDelegate(pf::IWeak<GXApplicationTestingDelegate>(
            pf::IRef<GXApplicationTestingDelegate>(pf::Ref<pf::Object>(object), &delegate)));
    return screen;
}

void WQUYTVideosTestController::wasPushed() {
    GXViewController::wasPushed();
    _videoPlaybackAspect = pf::make<WQUYTVideoPlaybackAspect>(pf::Ref<GXControllerStack>(stack()));
    _videoPlaybackAspect->setShowsRelatedMenu(false);
    _videoPlaybackAspect->setDelegate(pf::IWeak<WQUYTVideoPlaybackAspectDelegate>(this));
    _loadItem();
}

void WQUYTVideosTestController::_loadItem() {
    _documentLoader->cancelAllDocuments();
    if (!_spec) return;
    pf::Ref<WQUYTVideosDocument> document = _spec->videosDocument();
    document->setStartIndex(1);
    document->setCount(1);
    _documentLoader->loadDocument(document);
}

void WQUYTVideosTestController::removeFromStack() {
    if (GXControllerStack* onStack = stack()) onStack->removeController(pf::Ref<GXController>(this));
}

void WQUYTVideosTestController::failWithError(const pf::Error* error) {
    if (auto delegate = _delegate.strongRef()) delegate->failedTest(_test, _testOptions, error);
    removeFromStack();
}

void WQUYTVideosTestController::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    pf::Ref<WQUYTVideosTestController> keep(this);
    if (document->error()) return failWithError(document->error().get());
    auto* videos = dynamic_cast<WQUYTVideosDocument*>(document);
    pf::Value stamp = document->metadataForKey("TimeStamp");
    std::optional<pf::Date> timeStamp = stamp.isDate() ? std::optional<pf::Date>(stamp.dateValue()) : std::nullopt;
    pf::Ref<WQUYTAssetsInfo> info = videos ? WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(*videos, timeStamp) : nullptr;
    pf::Ref<WQUYTMediaAsset> first =
        info && !info->assets().empty() ? pf::dynamicCast<WQUYTMediaAsset>(info->assets().front()) : nullptr;
    if (!first) {
        auto error = pf::Error::errorWithDomainCodeUserInfo(kErrorDomain, kNoVideoErrorCode, pf::Value());
        return failWithError(error.get());
    }
    _videoPlaybackAspect->playbackAssetContext(first, pf::Value());
    if (auto delegate = _delegate.strongRef()) delegate->startedTest(_test, _testOptions);
}

void WQUYTVideosTestController::playbackWillEndForVideoPlaybackAspectError(WQUYTVideoPlaybackAspect&,
                                                                          const pf::Error* error) {
    pf::Ref<WQUYTVideosTestController> keep(this);
    if (auto delegate = _delegate.strongRef()) {
        if (error) delegate->failedTest(_test, _testOptions, error);
        else delegate->finishedTest(_test, _testOptions);
    }
    removeFromStack();
}
