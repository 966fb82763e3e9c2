#include "UniversalQueuemark/QMDPlaybackReporter.h"

#include "UniversalQueuemark/MapEntry.h"
#include "UniversalQueuemark/QMDDefaultQueues.h"
#include "UniversalQueuemark/QMKCache.h"
#include "UniversalQueuemark/QMKLog.h"
#include "UniversalQueuemark/QMKPlayActivityDecorateOperation.h"
#include "UniversalQueuemark/QMKPlayActivityMetadata.h"
#include "UniversalQueuemark/QMKPlayActivityNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKPlaybackSummary.h"
#include "UniversalQueuemark/QMKURLBag.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "UniversalQueuemark/QMUMessageHeaders.h"
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "UniversalQueuemark/QMUPlayEvent.h"
#include "platform/base/Date.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLBag.h"

#include <cmath>

namespace {

constexpr size_t kMetadataCacheLimit = 5;

std::mutex& unavailableMutex() {
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}
std::set<std::string>& unavailableIdentifiers() {
    static std::set<std::string>& identifiers = *new std::set<std::string>;
    return identifiers;
}

// Seconds to whole milliseconds, halves away from zero.
int64_t milliseconds(double seconds) { return int64_t(std::llround(seconds * 1000)); }

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// The "Cookie" header of the play-activity URL as key/value pairs, blanks and tabs trimmed; pieces
// that are not exactly one "=" pair are dropped.
std::vector<pf::Ref<MapEntry>> cookieEntries() {
    std::vector<pf::Ref<MapEntry>> entries;
    pf::URL url = QMKPlayActivityNetworkRequestOperation::playActivityURL();
    if (!url) return entries;
    auto header = pf::HTTPCookieStorage::sharedHTTPCookieStorage()->cookieHeaderForURL(url);
    if (!header) return entries;
    auto trim = [](const std::string& text) { return pf::trim(text, pf::CharacterSet::Whitespace); };
    for (const auto& piece : pf::split(*header, ";")) {
        auto parts = pf::split(piece, "=");
        if (parts.size() != 2) continue;
        auto entry = pf::make<MapEntry>();
        entry->setKey(trim(parts[0]));
        entry->setValue(trim(parts[1]));
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace

QMDPlaybackReporter::~QMDPlaybackReporter() = default;

pf::Ref<QMKCache> QMDPlaybackReporter::_cachedMetadataByIdentifier() {
    static const pf::Ref<QMKCache>& cache = pf::neverDestroyed([] {
        auto made = pf::make<QMKCache>();
        made->setCountLimit(kMetadataCacheLimit);
        return made;
    }());
    return cache;
}

bool QMDPlaybackReporter::isKnownUnavailable(const std::string& identifier) {
    std::lock_guard lock(unavailableMutex());
    return unavailableIdentifiers().count(identifier) > 0;
}

void QMDPlaybackReporter::markUnavailable(const std::string& identifier) {
    std::lock_guard lock(unavailableMutex());
    unavailableIdentifiers().insert(identifier);
}

void QMDPlaybackReporter::resetForTesting() {
    _cachedMetadataByIdentifier()->removeAllObjects();
    std::lock_guard lock(unavailableMutex());
    unavailableIdentifiers().clear();
}

bool QMDPlaybackReporter::_isNowPlayingEnabled() {
    pf::Value search = QMKURLBag()->valueForKeyError("uvSearch");
    bool enabled = search.isDictionary() && search["nowplaying-enabled"].boolValue(false);
    pf::Value override = sharedDorvanePreferences()->objectForKey("_QMKNowPlayingEnabled");
    if (override.isBool() || override.isInteger() || override.isReal()) {
        enabled = override.boolValue();
        QMKLog("Override NowPlaying enabled flag to %@", enabled ? "true" : "false");
    }
    return enabled;
}

void QMDPlaybackReporter::reportPlaybackCompletion(const pf::Ref<QMKPlaybackSummary>& summary, Completion completion) {
    auto refuse = [&] {
        if (completion) completion(false, false);
    };
    if (!_isNowPlayingEnabled()) {
        QMKLog("QMDPlaybackReporter: Error: Now playing not enabled in URL bag.");
        return refuse();
    }
    auto dsid = QMKUserEnvironment::currentDSID();
    if (!summary->accountID() || summary->accountID() != dsid) {
        QMKLog("QMDPlaybackReporter: Error: DSID mismatch.");
        return refuse();
    }
    if (!hasText(summary->bundleID())) {
        QMKLog("QMDPlaybackReporter: Error: bundleIdentifier is required.");
        return refuse();
    }
    if (!summary->channelID()) {
        QMKLog("QMDPlaybackReporter: Error: Missing channelID %@ ", "(null)");
        return refuse();
    }
    auto identifier = QMKPlayActivityDecorateOperation::identifierForPlayActivityIDChannelIDDuration(
        summary->contentID(), summary->channelID(), summary->duration());
    if (!hasText(identifier)) {
        QMKLog("QMDPlaybackReporter: Error: could not resolve lookupID for %@", *summary->bundleID());
        return refuse();
    }
    if (isKnownUnavailable(*identifier)) {
        QMKLog("QMDPlaybackReporter: Item with identifier %@ is known to be unavailable.", *identifier);
        return refuse();
    }

    auto event = pf::make<QMUPlayEvent>();
    event->setBundleId(summary->bundleID());
    event->setProfileId(summary->externalProfileID());
    event->setExternalPlayableId(summary->contentID());
    event->setBrandId(summary->channelID());
    event->setPlayHeadInMilliseconds(milliseconds(summary->elapsedTime().value_or(0)));
    event->setMediaLengthInMilliseconds(milliseconds(summary->duration().value_or(0)));
    if (summary->featureDuration() && summary->featureElapsedTime()) {
        event->setMainContentPlayHeadInMilliseconds(milliseconds(*summary->featureElapsedTime()));
        event->setMainContentLengthInMilliseconds(milliseconds(*summary->featureDuration()));
    }
    double age = summary->secondsSinceTimestamp();
    event->setMillisecondsSinceEvent(milliseconds(age));
    if (summary->completionState() == QMKPlaybackSummary::Done) event->setIsDone(true);
    if (summary->completionState() == QMKPlaybackSummary::InProgress) event->setIsDone(false);
    QMKLog("QMDPlaybackReporter: Report playback activity: %p", static_cast<const void*>(event.get()));

    pf::Value cached = _cachedMetadataByIdentifier()->objectForKey(*identifier);
    if (auto metadata = cached.objectValueAs<QMKPlayActivityMetadata>()) {
        QMKLog("QMDPlaybackReporter: Got cached metdata for %@.", *identifier);
        return decorateAndSend(event, metadata, std::move(completion));
    }
    QMKLog("QMDPlaybackReporter: Looking up metadata for %@...", *identifier);
    auto lookup = QMKPlayActivityDecorateOperation::initWithIdentifier(*identifier);
    QMKLog("QMDPlaybackReporter: Queueing activity lookup: %p", static_cast<const void*>(summary.get()));
    std::string key = *identifier;
    lookup->setRequestCompletionBlock([event, key, completion](QMKNetworkRequestOperation* finished) {
        auto operation = static_cast<QMKPlayActivityDecorateOperation*>(finished);
        if (auto error = operation->error()) {
            QMKLog("QMDPlaybackReporter: Activity lookup failed: %@", error->localizedDescription());
            auto response = operation->fullResponse().response;
            long status = response ? long(response->statusCode()) : 0;
            if (status == 404 || status == 460) {
                QMKLog("QMDPlaybackReporter: Activity lookup got a %ld. We will not retry.", status);
                markUnavailable(key);
                if (completion) completion(false, false);
            } else if (completion) {
                completion(false, true);
            }
            return;
        }
        QMKLog("QMDPlaybackReporter: Got metadata for %@.", key);
        auto all = operation->metadataByIdentifier();
        pf::Ref<QMKPlayActivityMetadata> metadata;
        if (auto found = all.find(key); found != all.end()) metadata = found->second;
        if (metadata) _cachedMetadataByIdentifier()->setObjectForKey(pf::Value(metadata), key);
        decorateAndSend(event, metadata, completion);
    });
    QMDDefaultOperationQueue()->addOperation(lookup);
}

void QMDPlaybackReporter::decorateAndSend(pf::Ref<QMUPlayEvent> event, const pf::Ref<QMKPlayActivityMetadata>& metadata,
                                          Completion completion) {
    event->setExternalShowId(metadata ? metadata->externalShowID() : std::nullopt);
    uint32_t type = metadata ? metadata->contentType() : QMKPlayActivityMetadata::Unknown;
    event->setMediaType(type == QMKPlayActivityMetadata::Movie ? QMUPlayEvent::MOVIE
                        : type == QMKPlayActivityMetadata::Show || type == QMKPlayActivityMetadata::Season ||
                                type == QMKPlayActivityMetadata::Episode
                            ? QMUPlayEvent::TV
                            : QMUPlayEvent::NOT_SPECIFIED);
    if (metadata) {
        if (hasText(metadata->canonicalID())) event->setCanonicalId(metadata->canonicalID());
        if (hasText(metadata->internalLegID())) event->setInternalLegId(metadata->internalLegID());
        if (hasText(metadata->canonicalShowID())) event->setCanonicalShowId(metadata->canonicalShowID());
        if (hasText(metadata->overrideChannelID())) event->setBrandId(metadata->overrideChannelID());
        if (metadata->isShowClosed()) event->setIsShowOpen(!*metadata->isShowClosed());
        if (metadata->isCurrentEpisode()) event->setIsCurrent(*metadata->isCurrentEpisode());
    }
    _reportPlayEvent(std::move(event), std::move(completion));
}

pf::Ref<QMUMessageHeaders> QMDPlaybackReporter::reportHeaders() {
    auto headers = pf::make<QMUMessageHeaders>();
    auto device = QVDevice::currentDevice();
    headers->setXZeltoStorefront(device->storeFrontIdentifier().value_or(""));
    headers->setUserAgent(device->userAgent());
    headers->setXDsid(QMKUserEnvironment::currentDSID().value_or(""));
    auto cookies = cookieEntries();
    if (!cookies.empty()) headers->setCookies(cookies);
    return headers;
}

void QMDPlaybackReporter::_reportPlayEvent(pf::Ref<QMUPlayEvent> event, Completion completion) {
    auto envelope = pf::make<QMUMessageWireEnvelope>();
    envelope->setVersion(1);
    envelope->setHeaders(reportHeaders());
    envelope->addPlayEvents(event);

    auto report = QMKPlayActivityNetworkRequestOperation::initWithMessageEnvelope(envelope);
    QMKLog("QMDPlaybackReporter: Queueing activity report: %p", static_cast<const void*>(event.get()));
    report->setRequestCompletionBlock([completion](QMKNetworkRequestOperation* finished) {
        if (completion) completion(!finished->error(), true);
    });
    QMDDefaultOperationQueue()->addOperation(report);
}
