#include "channels/pages/KRXVideoAssetUpdater.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXVideoAsset.h"
#include "media/model/GXChapterGroup.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXFeedEvaluator.h"
#include "merchants/KRXFeedResource.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URLConnection.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVStoreConfiguration.h"

#include <algorithm>

namespace {

constexpr const char* kFeedLog = "FEED_PARSER";

const char* valueClassName(const pf::Value& value) {
    if (value.isArray()) return "array";
    if (value.isString()) return "string";
    if (value.isNumber()) return "number";
    if (value.isDate()) return "date";
    if (value.isData()) return "data";
    return "value";
}

}  // namespace

KRXVideoAssetUpdater::KRXVideoAssetUpdater(const pf::Ref<KRXVideoAsset>& asset)
    : _asset(asset.get()),
      _merchant(asset ? asset->channelMerchant() : nullptr),
      _httpQueue(pf::DispatchQueue::serial("KRXEventMediaAssetUpdater-httpQueue")) {
    if (!asset) return;
    for (const pf::Ref<GXChapterGroup>& group : asset->chapterGroups())
        if (group->refreshIntervalInSeconds() != 0) scheduleRefresh(group);
}

KRXVideoAssetUpdater::~KRXVideoAssetUpdater() { invalidate(); }

void KRXVideoAssetUpdater::invalidate() {
    std::vector<pf::Ref<pf::Timer>> timers;
    {
        std::lock_guard lock(_lock);
        _invalidated = true;
        timers.swap(_refreshTimers);
    }
    for (const auto& timer : timers) timer->invalidate();
}

size_t KRXVideoAssetUpdater::pendingRefreshCountForTesting() const {
    std::lock_guard lock(_lock);
    return _refreshTimers.size();
}

void KRXVideoAssetUpdater::scheduleRefresh(pf::Ref<GXChapterGroup> group) {
    pf::Weak<KRXVideoAssetUpdater> weakThis(this);
    // Queued, so that the timer joins the main loop however deep the caller's stack is.
    pf::DispatchQueue::main()->async([weakThis, group] {
        pf::Ref<KRXVideoAssetUpdater> updater = weakThis.strongRef();
        if (!updater) return;
        std::lock_guard lock(updater->_lock);
        if (updater->_invalidated) return;
        auto timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            double(group->refreshIntervalInSeconds()), false, [weakThis, group](pf::Timer* fired) {
                if (pf::Ref<KRXVideoAssetUpdater> strong = weakThis.strongRef()) strong->_timerFired(fired, group);
            });
        updater->_refreshTimers.push_back(timer);
    });
}

void KRXVideoAssetUpdater::_timerFired(pf::Timer* timer, const pf::Ref<GXChapterGroup>& group) {
    {
        std::lock_guard lock(_lock);
        auto& timers = _refreshTimers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [&](const pf::Ref<pf::Timer>& t) { return t.get() == timer; }),
                     timers.end());
    }
    if (timer) timer->invalidate();
    pf::Ref<KRXVideoAssetUpdater> protectedThis(this);
    _httpQueue->async([protectedThis, group] { protectedThis->refresh(group); });
}

pf::Ref<GXChapterGroup> KRXVideoAssetUpdater::fetchChapterGroup(const std::string& url) const {
    if (!_merchant) return nullptr;
    pf::URLRequest request = _merchant->generateRequestForURLHeadersMethodBodyTimeout(url, pf::Value(), "GET");
    std::string anchors = QVStoreConfiguration::extraTrustAnchorFile();
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
    pf::Ref<pf::URLResponse> response;
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> body = pf::URLConnection::sendSynchronousRequestReturningResponseError(request, &response, &error);
    auto http = pf::dynamicCast<pf::HTTPURLResponse>(response);
    if (!error && http && http->statusCode() / 100 != 2)
        error = pf::Error::withDescription("KRXVideoAssetUpdater", http->statusCode(), "Unexpected HTTP status");
    if (error || !body) {
        _KRXLog(3, kFeedLog, "Error fetching event group: %@", error ? PFLoggableErrorString(error.get()) : "no body");
        return nullptr;
    }

    pf::Value plist = pf::propertyListWithData(*body);
    if (!plist.isNull()) {
        if (!plist.isDictionary()) {
            _KRXLog(3, kFeedLog, "Unexpected event group type: %@", valueClassName(plist));
            return nullptr;
        }
        auto* resource = dynamic_cast<KRXReadWriteFeedResource*>(_merchant.get());
        pf::Value evaluated = KRXFeedEvaluator::evaluatePlistWithFeedResource(plist, resource);
        if (!evaluated.isDictionary()) {
            _KRXLog(3, kFeedLog, "Unexpected event group type: %@", valueClassName(evaluated));
            return nullptr;
        }
        return pf::make<GXChapterGroup>(evaluated);
    }

    pf::Ref<pf::Error> parseError;
    pf::Ref<KRXFeedDocument> page = KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
        std::string_view(reinterpret_cast<const char*>(body->data()), body->size()), _merchant,
        pf::URL::URLWithString(url), &parseError);
    if (!page) {
        _KRXLog(3, kFeedLog, "Error deserializing event group: %@", parseError ? parseError->description() : "");
        return nullptr;
    }
    auto events = pf::dynamicCast<KRXFeedEventGroupElement>(page->rootElement());
    if (!events) {
        _KRXLog(3, kFeedLog, "Response from %@ not an event group.", PFLoggableURLString(url));
        return nullptr;
    }
    return pf::make<GXChapterGroup>(pf::IRef<KRXFeedEventGroupElementInterface>(events));
}

void KRXVideoAssetUpdater::refresh(const pf::Ref<GXChapterGroup>& group) {
    std::optional<std::string> url = group->refreshURL();
    if (!url || !_asset.strongRef()) return;
    pf::Ref<GXChapterGroup> fresh = fetchChapterGroup(*url);
    if (!fresh) return;
    fresh->setRefreshURL(url);
    if (!_asset.strongRef()) return;
    pf::Ref<KRXVideoAssetUpdater> protectedThis(this);
    pf::DispatchQueue::main()->async([protectedThis, fresh] {
        pf::Ref<KRXVideoAsset> asset = protectedThis->_asset.strongRef();
        if (!asset) return;
        asset->addOrReplaceChapterGroup(fresh);
        if (fresh->refreshIntervalInSeconds() != 0) protectedThis->scheduleRefresh(fresh);
    });
}
