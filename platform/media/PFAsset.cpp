/*
 * Tracks the loading state of each key of an asset and tells callers once the keys they asked for
 * have settled. A request marks new keys as loading, records a waiter and passes those keys to the
 * subclass through startLoadingKeys; the outcome comes back through finishLoading, which stores
 * the values. Request, result and cancellation all end in runFinishedWaiters, which releases the
 * waiters whose keys are final. The getters and valueForKey read the stored members without
 * looking at the status, so the caller has to check it first. Nothing here locks, so the state
 * must stay on the main thread.
 */
#include "platform/media/PFAsset.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"

#include <algorithm>
#include <set>

namespace {

// Decides which keys reach startLoadingKeys. A key added here also needs a branch in finishLoading
// and in valueForKey, or it would be reported as loaded with no value behind it.
const std::set<std::string>& knownKeys() {
    static const std::set<std::string> keys = {
        "tracks", "availableMediaCharacteristicsWithMediaSelectionOptions", "availableChapterLocales",
        "duration", "availableMetadataFormats", "preferredSoundCheckVolumeNormalization",
        "playable", "metadata", "SHA1Digest"};
    return keys;
}

// Cancelled and failed count as outcomes too; otherwise a waiter on such a key would stay in the
// list and its completion would not run.
bool isFinal(int status) {
    return status == PFKeyValueStatusLoaded || status == PFKeyValueStatusFailed ||
           status == PFKeyValueStatusCancelled;
}

}  // namespace

PFAsset::PFAsset() = default;
PFAsset::~PFAsset() = default;

void PFAsset::loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>& keys,
                                                               Completion completion) {
    std::vector<std::string> toStart;
    for (const std::string& key : keys) {
        // Indexing inserts a key not seen before with 0, which is PFKeyValueStatusUnknown, so a
        // first request falls through to the loading branch below.
        int& status = _status[key];
        if (!knownKeys().count(key)) {
            status = PFKeyValueStatusFailed;
            _errors[key] = pf::Error::withDescription(PFMediaErrorDomain, PFMediaErrorUnsupportedKey,
                                                      "The key \"" + key + "\" cannot be loaded.");
            continue;
        }
        // A key cancelled earlier is loaded again when asked again.
        if (status == PFKeyValueStatusUnknown || status == PFKeyValueStatusCancelled) {
            // Marking the key at once keeps it from being started twice: for {"duration",
            // "duration"} the second pass finds it loading and skips it. A later call made during
            // the load likewise only adds a waiter.
            status = PFKeyValueStatusLoading;
            // The error left by an earlier cancellation must go, or statusOfValueForKeyError would
            // report it beside a loading or loaded status.
            _errors.erase(key);
            toStart.push_back(key);
        }
    }
    // The waiter holds all the asked keys, not just those started now, and is recorded before the
    // load begins, so that it is found even if startLoadingKeys delivers its result before
    // returning.
    _waiters.push_back({keys, std::move(completion)});
    if (!toStart.empty()) startLoadingKeys(toStart);
    // Needed when there was nothing to start: keys already loaded, unknown keys that just failed,
    // or an empty list, which counts as done.
    runFinishedWaiters();
}

int PFAsset::statusOfValueForKeyError(const std::string& key, pf::Ref<pf::Error>* error) const {
    // Looked up with find, so that asking for a status adds no entry; a key that was never
    // requested reads as unknown.
    auto it = _status.find(key);
    int status = it == _status.end() ? PFKeyValueStatusUnknown : it->second;
    if (error) {
        auto e = _errors.find(key);
        *error = e == _errors.end() ? nullptr : e->second;
    }
    return status;
}

// Only the bookkeeping changes here; the subclass gets no call. If its result arrives while a key
// is still cancelled, finishLoading passes over that key and its value stays as it was.
void PFAsset::cancelLoading() {
    for (auto& [key, status] : _status) {
        if (status != PFKeyValueStatusLoading) continue;
        status = PFKeyValueStatusCancelled;
        _errors[key] = pf::Error::withDescription(PFMediaErrorDomain, PFMediaErrorCancelled,
                                                  "Loading was cancelled.");
    }
    runFinishedWaiters();
}

// The outcome is settled key by key from `keys`, not from what the result contains. With keys
// {"duration", "tracks"} and a failure for "tracks", the duration is stored and marked loaded,
// while "tracks" becomes failed and _tracks keeps its former content. Waiters are checked only
// after the loop, when all the values are in place.
void PFAsset::finishLoading(const std::vector<std::string>& keys, LoadResult result) {
    for (const std::string& key : keys) {
        int& status = _status[key];
        if (status != PFKeyValueStatusLoading) continue;  // cancelled meanwhile
        auto failure = result.failures.find(key);
        if (failure != result.failures.end()) {
            status = PFKeyValueStatusFailed;
            _errors[key] = failure->second;
            continue;
        }
        status = PFKeyValueStatusLoaded;
        if (key == "duration") _duration = result.duration;
        else if (key == "tracks") _tracks = result.tracks;
        else if (key == "playable") _playable = result.playable;
        else if (key == "preferredSoundCheckVolumeNormalization") _soundCheckNormalization = result.soundCheckNormalization;
        else if (key == "metadata") _metadata = result.metadata;
        else if (key == "availableMetadataFormats") _availableMetadataFormats = result.metadataFormats;
        else if (key == "availableChapterLocales") {
            // One key fills both members, so the locales listed and the chapters found under them
            // come from the same load.
            _availableChapterLocales = result.chapterLocales;
            _chapters = result.chapters;
        } else if (key == "availableMediaCharacteristicsWithMediaSelectionOptions") {
            _availableMediaCharacteristics = result.characteristics;
            _selectionGroups = result.selectionGroups;
        }
        else if (key == "SHA1Digest") _sha1Digest = result.sha1Digest;
    }
    runFinishedWaiters();
}

// Removes each waiter before its completion is scheduled, so a completion is handed over once
// only. With one waiter on "duration" and another on "duration" and "tracks", loading the duration
// releases the first and leaves the second. A waiter with an empty completion is removed without
// scheduling anything.
void PFAsset::runFinishedWaiters() {
    std::vector<Completion> ready;
    auto done = [&](const Waiter& waiter) {
        return std::all_of(waiter.keys.begin(), waiter.keys.end(),
                           [&](const std::string& key) { return isFinal(_status[key]); });
    };
    for (auto it = _waiters.begin(); it != _waiters.end();) {
        if (!done(*it)) {
            ++it;
            continue;
        }
        ready.push_back(std::move(it->completion));
        it = _waiters.erase(it);
    }
    // Completions run from the run loop, never inside the call that asked, so a caller sees
    // the same order whether or not the keys were loaded already.
    for (Completion& completion : ready)
        if (completion) pf::RunLoop::performOnMainThread(std::move(completion));
}

std::vector<pf::Ref<PFAssetTrack>> PFAsset::tracksWithMediaType(const std::string& mediaType) const {
    std::vector<pf::Ref<PFAssetTrack>> found;
    for (const auto& track : _tracks)
        if (track->mediaType() == mediaType) found.push_back(track);
    return found;
}

pf::Value PFAsset::valueForKey(const std::string& key) const {
    if (key == "duration") return _duration.dictionaryRepresentation();
    if (key == "playable") return _playable;
    if (key == "metadata") return _metadata;
    if (key == "availableMetadataFormats") return _availableMetadataFormats;
    if (key == "availableChapterLocales") return _availableChapterLocales;
    if (key == "availableMediaCharacteristicsWithMediaSelectionOptions") return _availableMediaCharacteristics;
    if (key == "preferredSoundCheckVolumeNormalization") return double(_soundCheckNormalization);
    if (key == "SHA1Digest") return pf::Value::data(_sha1Digest.data(), _sha1Digest.size());
    // The array is built anew on each call, so appending to it leaves _tracks alone.
    if (key == "tracks") {
        pf::Value list = pf::Value::array();
        for (const auto& track : _tracks) list.append(pf::Ref<pf::Object>(track));
        return list;
    }
    return KeyValueObserving::valueForKey(key);
}

pf::Ref<PFMediaSelectionGroup> PFAsset::mediaSelectionGroupForMediaCharacteristic(const std::string& characteristic) const {
    auto it = _selectionGroups.find(characteristic);
    return it == _selectionGroups.end() ? nullptr : it->second;
}

pf::Ref<PFMediaSelectionGroup> PFAsset::mediaSelectionGroupForPropertyListMediaSelectionOption(
    const pf::Value& propertyList, pf::Ref<PFMediaSelectionOption>* option) const {
    // Cleared first, so that `option` is null on every path that finds no match.
    if (option) *option = nullptr;
    const pf::Value mediaType = propertyList.isDictionary() ? propertyList["mediaType"] : pf::Value();
    // Walks the array rather than _selectionGroups, because the map is sorted by name and would
    // lose the asset's own order.
    for (const pf::Value& characteristic : _availableMediaCharacteristics.arrayValue()) {
        pf::Ref<PFMediaSelectionGroup> group = mediaSelectionGroupForMediaCharacteristic(characteristic.stringValue());
        if (!group || std::none_of(group->options().begin(), group->options().end(),
                                   [&](const auto& o) { return pf::Value(o->mediaType()) == mediaType; }))
            continue;
        // The first group with the media type settles the search. If none of its options fits the
        // list, the group is still returned with a null option, and later groups are not tried.
        for (const auto& candidate : group->options())
            if (candidate->isDescribedByPropertyList(propertyList)) {
                if (option) *option = candidate;
                break;
            }
        return group;
    }
    return nullptr;
}

std::vector<pf::Ref<PFTimedMetadataGroup>> PFAsset::chapterMetadataGroupsWithTitleLocaleContainingItemsWithCommonKeys(
    const std::string& locale, const std::vector<std::string>& commonKeys) const {
    // The locale must match exactly; an unknown one gives an empty list, with no fallback to
    // another locale.
    auto it = _chapters.find(locale);
    if (it == _chapters.end()) return {};
    std::vector<pf::Ref<PFTimedMetadataGroup>> groups;
    for (const auto& chapter : it->second) {
        std::vector<pf::Ref<PFMetadataItem>> items;
        for (const auto& item : chapter->items())
            if (commonKeys.empty() || std::find(commonKeys.begin(), commonKeys.end(), item->commonKey()) != commonKeys.end())
                items.push_back(item);
        // A chapter is kept even when none of its items pass the filter, so the result has one
        // group per chapter, in order and with its time range. Empty `commonKeys` keeps all items.
        groups.push_back(pf::make<PFTimedMetadataGroup>(std::move(items), chapter->timeRange()));
    }
    return groups;
}
