// The store's stream metadata of an item (its advertising rolls, skip ranges, advisories,
// feature times and rating badge), read from the asset's metadata in two passes: the summary
// entries first, then, from their counts, the numbered detail entries. Playback does not wait
// for it; the results land on the media asset as its playback metadata. Also the bookmark timer.
#include "media/player/HNAVPlayer.h"

#include "media/engine/GXFPRange.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaAssetRollInfo.h"
#include "media/model/GXMediaAssetSkipInfo.h"
#include "media/playback-ui/GXMediaAssetAdvisoryInfo.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreURLBag.h"
#include "ui/core/foundation/TimerGXAdditions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace {

// The count entries drive the second pass: a pre-roll count of 2 leads to requests for
// pre-roll.0.start up to pre-roll.1.adam-id. The remaining summary entries are single values that
// need no second pass.
constexpr const char* kPreRollCount = "com.zelto.hls.pre-roll.count";
constexpr const char* kMidRollCount = "com.zelto.hls.mid-roll.count";
constexpr const char* kPostRollCount = "com.zelto.hls.post-roll.count";
constexpr const char* kAdvisoryCount = "com.zelto.hls.advisory-info.count";
constexpr const char* kSkipCount = "com.zelto.hls.skip.count";
constexpr const char* kUpNextStart = "com.zelto.hls.up-next.start";
constexpr const char* kWatchedTime = "com.zelto.hls.watched.time";
constexpr const char* kPreRollDuration = "com.zelto.hls.pre-roll.duration";
constexpr const char* kFeatureDuration = "com.zelto.hls.feature.duration";
constexpr const char* kRatingImage = "com.zelto.hls.rating-image";
constexpr const char* kRatingTag = "com.zelto.hls.rating-tag";
constexpr const char* kDisplayRatingsOverlay = "com.zelto.hls.display-ratings-overlay";

// A summary entry is only requested if its key is in this set. A key that is read later but left
// out here would always come back as missing.
const std::set<std::string>& summaryKeys() {
    static const std::set<std::string> keys{kPreRollCount,    kMidRollCount,    kPostRollCount, kAdvisoryCount,
                                            kSkipCount,       kUpNextStart,     kWatchedTime,   kPreRollDuration,
                                            kFeatureDuration, kRatingImage,     kRatingTag,     kDisplayRatingsOverlay};
    return keys;
}

constexpr const char* kBookmarkIntervalBagKey = "krx-playhead-send-interval-secs";
// In seconds, used when the bag gives no usable number.
constexpr double kDefaultBookmarkInterval = 300;

using Items = std::vector<pf::Ref<PFMetadataItem>>;
// An entry's key to the platform identifier of the item asked to load it.
using KeyMap = std::map<std::string, std::string>;

// An entry whose key is not a string yields an empty text, which is in neither pass's set of keys,
// so it is passed over.
std::string keyOf(const PFMetadataItem& item) { return item.key().isString() ? item.key().stringValue() : ""; }

// The loaded item of an entry, or null.
PFMetadataItem* loadedItem(const std::string& key, const Items& items, const KeyMap& map) {
    // The map holds only keys that were asked to load, so an absent key means the stream has no
    // such entry, or one without an identifier.
    auto found = map.find(key);
    if (found == map.end()) return nullptr;
    // The first item with the identifier decides. If its load failed the answer is null, so
    // callers treat a failed entry like a missing one.
    for (const auto& item : items)
        if (item->identifier() == found->second)
            return item->statusOfValueForKeyError("value") == PFKeyValueStatusLoaded ? item.get() : nullptr;
    return nullptr;
}

// A playlist's data tags carry their numbers as text, so a text that is wholly a number reads
// as one too.
std::optional<double> numberOf(const PFMetadataItem& item) {
    pf::Value value = item.value();
    if (value.isNumber()) return value.doubleValue();
    if (!value.isString()) return std::nullopt;
    const std::string& text = value.stringValue();
    // An empty text must be turned away here: strtod would convert nothing and leave the end
    // pointer at the start, which for a length of 0 is also the end, so it would pass below as the
    // number 0.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.back()))) return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    // The whole text has to be consumed: "30s" stops after two of its three characters and gives
    // nothing, while "12.5" is accepted. The range check drops "1e999", and isfinite drops "inf"
    // and "nan", which strtod accepts.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

// True when the text, after leading white space, a sign and leading zeros, begins with Y, y, T,
// t or a digit from 1 to 9.
bool textReadsTrue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // At most one sign is skipped, so "+-1" stops at the minus and reads as false.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    // Reached by an empty text and by zeros alone, such as "000"; it also keeps the index below
    // within the text.
    if (i == text.size()) return false;
    char c = text[i];
    // "-007" arrives here at the 7 and is true, "true" stops at its t and is true, while "0.5"
    // stops at the point and is false.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Folds three cases into one empty result: no such entry, a failed load, and a value that is not a
// number.
std::optional<double> extractNumber(const std::string& key, const Items& items, const KeyMap& map) {
    PFMetadataItem* item = loadedItem(key, items, map);
    return item ? numberOf(*item) : std::nullopt;
}

// Gives an empty value rather than 0 when there is no number, so a real 0 stays distinct from a
// missing entry.
pf::Value numberValue(const std::string& key, const Items& items, const KeyMap& map) {
    std::optional<double> number = extractNumber(key, items, map);
    return number ? pf::Value(*number) : pf::Value();
}

pf::Value stringValue(const std::string& key, const Items& items, const KeyMap& map) {
    PFMetadataItem* item = loadedItem(key, items, map);
    return item && item->value().isString() ? pf::Value(item->stringValue()) : pf::Value();
}

// Keeps three outcomes: true, false, and an empty value when the entry is missing or did not load.
pf::Value booleanValue(const std::string& key, const Items& items, const KeyMap& map) {
    PFMetadataItem* item = loadedItem(key, items, map);
    return item ? pf::Value(textReadsTrue(item->stringValue())) : pf::Value();
}

// The types 1 to 3 also index the counts in the loading method. Any other type gives null, which
// both roll functions check before building a key.
const char* rollKeyName(uint32_t type) {
    switch (type) {
    case 1: return "pre-roll";
    case 2: return "mid-roll";
    case 3: return "post-roll";
    default: return nullptr;
    }
}

// Used both to request and to read the detail entries, so the spellings cannot drift apart.
// detailKey("skip", 0, "start") gives "com.zelto.hls.skip.0.start"; indexes begin at 0.
std::string detailKey(const char* kind, size_t index, const char* field) {
    return std::string("com.zelto.hls.") + kind + "." + std::to_string(index) + "." + field;
}

// Two pre-rolls give eight keys, two mid-rolls six, because mid-rolls have no adam-id.
std::vector<std::string> rollKeyNames(uint32_t type, size_t count) {
    std::vector<std::string> keys;
    const char* kind = rollKeyName(type);
    if (!kind) return keys;
    for (size_t i = 0; i < count; ++i) {
        for (const char* field : {"start", "duration", "skippable"}) keys.push_back(detailKey(kind, i, field));
        // Mid-rolls play inside the feature and are not store items of their own.
        if (type != 2) keys.push_back(detailKey(kind, i, "adam-id"));
    }
    return keys;
}

std::vector<std::string> skipKeyNames(size_t count) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i)
        for (const char* field : {"start", "duration", "target"}) keys.push_back(detailKey("skip", i, field));
    return keys;
}

std::vector<std::string> advisoryKeyNames(size_t count) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i)
        for (const char* field : {"key", "value"}) keys.push_back(detailKey("advisory-info", i, field));
    return keys;
}

// An entry without a readable start or duration is dropped and the rest keep their own indexes, so
// the result can be shorter than the count.
std::vector<pf::Ref<GXMediaAssetRollInfo>> rollInfos(uint32_t type, size_t count, const Items& items, const KeyMap& map) {
    std::vector<pf::Ref<GXMediaAssetRollInfo>> rolls;
    const char* kind = rollKeyName(type);
    for (size_t i = 0; kind && i < count; ++i) {
        std::optional<double> start = extractNumber(detailKey(kind, i, "start"), items, map);
        std::optional<double> duration = extractNumber(detailKey(kind, i, "duration"), items, map);
        if (!start || !duration) continue;
        auto roll = pf::make<GXMediaAssetRollInfo>(type, *start, *duration);
        // Set only when the entry was requested, which never happens for a mid-roll. If it was
        // requested but gave no number, the ID is set to an empty value.
        if (map.count(detailKey(kind, i, "adam-id"))) roll->setAdamID(numberValue(detailKey(kind, i, "adam-id"), items, map));
        // An entry that says nothing (empty or missing value) allows the skip; no entry forbids it.
        std::string skippableKey = detailKey(kind, i, "skippable");
        // Being in the map means the entry exists, even if its load failed. A failed load leaves
        // the text empty and so counts as skippable, while a text of "0" makes the roll
        // unskippable.
        if (map.count(skippableKey)) {
            PFMetadataItem* item = loadedItem(skippableKey, items, map);
            std::string text = item ? item->stringValue() : std::string();
            roll->setSkippable(text.empty() || textReadsTrue(text));
        }
        rolls.push_back(roll);
    }
    return rolls;
}

// A count of 0 gives an empty value, but a positive count whose entries are all incomplete gives
// an empty array. A skip needs all three of its numbers.
pf::Value skipInfos(size_t count, const Items& items, const KeyMap& map) {
    if (count == 0) return pf::Value();
    pf::Value::Array skips;
    for (size_t i = 0; i < count; ++i) {
        std::optional<double> start = extractNumber(detailKey("skip", i, "start"), items, map);
        std::optional<double> duration = extractNumber(detailKey("skip", i, "duration"), items, map);
        std::optional<double> target = extractNumber(detailKey("skip", i, "target"), items, map);
        if (start && duration && target)
            skips.push_back(pf::Value(pf::make<GXMediaAssetSkipInfo>(1, *start, *duration, *target)));
    }
    return pf::Value(std::move(skips));
}

// The description is required and the rating name optional: an entry without a description is
// dropped, one without a name is kept.
pf::Value advisoryInfos(size_t count, const Items& items, const KeyMap& map) {
    if (count == 0) return pf::Value();
    pf::Value::Array advisories;
    for (size_t i = 0; i < count; ++i) {
        pf::Value description = stringValue(detailKey("advisory-info", i, "value"), items, map);
        if (description.stringValue().empty()) continue;
        // The word class is needed because GXMediaAssetAdvisoryInfo is also the name of a metadata
        // key, used as such further down, and the plain name would find that key instead of the
        // type.
        auto advisory = pf::make<class GXMediaAssetAdvisoryInfo>(description.stringValue());
        pf::Value name = stringValue(detailKey("advisory-info", i, "key"), items, map);
        if (!name.stringValue().empty()) advisory->setRatingName(name.stringValue());
        advisories.push_back(pf::Value(advisory));
    }
    return pf::Value(std::move(advisories));
}

// One reading of an asset's stream metadata, kept alive by its passes until the last has run.
struct Reading {
    Items items;
    // Filled by both passes, so the second adds the detail entries and leaves the summary ones in
    // place.
    KeyMap keyMap;
    // Serves both passes in turn; the second enters it again only from the block that ran once the
    // first had emptied it.
    pf::Ref<pf::DispatchGroup> group = pf::make<pf::DispatchGroup>();

    // Asks every item of one of `keys` to load its value.
    void load(const std::set<std::string>& keys) {
        for (const auto& item : items) {
            std::string key = keyOf(*item);
            if (!keys.count(key)) continue;
            std::string identifier = item->identifier();
            // Without an identifier the item could not be found again by loadedItem, so it is not
            // loaded and its entry counts as missing.
            if (identifier.empty()) continue;
            // Has to come before the load starts, since the completion may run at any moment and
            // its leave must have an enter to match.
            group->enter();
            // If two items share a key, both are loaded but the later one's identifier replaces
            // the earlier, so only that one is read.
            keyMap[key] = identifier;
            // The completion holds the item and the group through these copies and does not touch
            // the reading itself.
            pf::Ref<PFMetadataItem> loading = item;
            pf::Ref<pf::DispatchGroup> waiting = group;
            item->loadValuesAsynchronouslyForKeysCompletionHandler({"value"}, [loading, waiting] {
                (void)loading->statusOfValueForKeyError("value");
                // Leaves whether the load succeeded or failed, so one bad entry cannot keep the
                // group from finishing; loadedItem checks the status later.
                waiting->leave();
            });
        }
    }

    // A count can never exceed the entries there are, whatever the stream claims.
    size_t count(const char* key) const {
        std::optional<double> number = extractNumber(key, items, keyMap);
        // Handles negative numbers and fractions below 1 before the conversion to an unsigned
        // type.
        if (!number || *number < 1) return 0;
        // The limit is applied while the number is still a double, because converting one too
        // large for size_t is undefined. With 40 items, 2.7 gives 2 and 1e30 gives 40.
        return size_t(std::min(std::floor(*number), double(items.size())));
    }
};

}  // namespace

// Only the presence of a roll count matters, not its value, so a count of 0 still answers true.
// Skip or advisory counts alone answer false.
bool HNAVPlayer::_needToLoadBlockingMetadataKeysForAsset(PFAsset* asset) {
    if (!asset) {
        _KRXLog(3, kKRXSystemLog, "Player asset is nil when checking for blocking metadata.");
        return false;
    }
    for (const auto& item : PFMetadataItem::itemsOfValue(asset->metadata())) {
        std::string key = keyOf(*item);
        if (key == kPreRollCount || key == kMidRollCount || key == kPostRollCount) return true;
    }
    return false;
}

void HNAVPlayer::_loadBlockingMetadataKeysForAssetWithCompletion(const pf::Ref<PFAsset>& asset,
                                                                  std::function<void()> completion) {
    auto reading = std::make_shared<Reading>();
    if (asset) reading->items = PFMetadataItem::itemsOfValue(asset->metadata());
    // With no asset or no metadata nothing is written to the media, and the completion below still
    // runs.
    if (!reading->items.empty()) {
        // A strong reference, so the player lives until the last pass has finished with it.
        pf::Ref<HNAVPlayer> player(this);
        // The values belong to the media being read; a change of item meanwhile drops them.
        pf::IRef<GXMediaAsset> readFor = media();
        // The load must come before notify: it enters the group for each item it starts, and a
        // notify on a group still empty would run before any value had arrived.
        reading->load(summaryKeys());
        reading->group->notify(pf::DispatchQueue::main(), [player, readFor, reading] {
            // The single values are gathered after the first pass but stored only with the
            // details. The pre-roll duration doubles as the feature's start time: 45 seconds of
            // pre-roll put the start at 45.
            pf::Value singles = pf::Value::dictionary({
                {GXMediaAssetUpNextStartTime, numberValue(kUpNextStart, reading->items, reading->keyMap)},
                {GXMediaAssetWatchedTime, numberValue(kWatchedTime, reading->items, reading->keyMap)},
                {GXMediaAssetFeatureStartTime, numberValue(kPreRollDuration, reading->items, reading->keyMap)},
                {GXMediaAssetFeatureDuration, numberValue(kFeatureDuration, reading->items, reading->keyMap)},
                {GXMediaAssetRatingImageURL, stringValue(kRatingImage, reading->items, reading->keyMap)},
                {GXMediaAssetRatingTag, stringValue(kRatingTag, reading->items, reading->keyMap)},
                {GXMediaAssetShowRatingsOverlay, booleanValue(kDisplayRatingsOverlay, reading->items, reading->keyMap)},
            });
            // Slot 0 is filler so that the roll types 1 to 3 index the array directly. The inner
            // block captures the array by copy, so it outlives this one.
            size_t rolls[4] = {0, reading->count(kPreRollCount), reading->count(kMidRollCount), reading->count(kPostRollCount)};
            size_t skips = reading->count(kSkipCount), advisories = reading->count(kAdvisoryCount);
            std::set<std::string> details;
            for (uint32_t type = 1; type <= 3; ++type)
                for (auto& key : rollKeyNames(type, rolls[type])) details.insert(std::move(key));
            for (auto& key : skipKeyNames(skips)) details.insert(std::move(key));
            for (auto& key : advisoryKeyNames(advisories)) details.insert(std::move(key));
            // If the counts were all 0 there is nothing to load, yet the second block still runs
            // on the empty group and stores the single values.
            reading->load(details);
            reading->group->notify(pf::DispatchQueue::main(), [player, readFor, reading, singles, rolls, skips,
                                                               advisories] {
                pf::IRef<GXMediaAsset> current = player->media();
                // Compares the identity of the media objects. When the player has moved on, the
                // whole result is dropped, so one item's rolls never land on another.
                if (!current || current.object() != readFor.object()) return;
                pf::Value::Array rollList, ranges;
                // Rolls are listed by type, pre before mid before post, not sorted by start. One
                // that cannot be skipped also adds a range: start 600 and duration 30 give the
                // range (600, 30).
                for (uint32_t type = 1; type <= 3; ++type)
                    for (const auto& roll : rollInfos(type, rolls[type], reading->items, reading->keyMap)) {
                        rollList.push_back(pf::Value(roll));
                        if (!roll->isSkippable())
                            ranges.push_back(pf::Value(pf::make<GXFPRange>(float(roll->start()), float(roll->duration()))));
                    }
                // Both lists are stored even when empty, whereas skips and advisories are stored
                // as an empty value when their count is 0.
                current->setPlaybackMetadataValueForKey(pf::Value(std::move(rollList)), GXMediaAssetPreMidPostRollInfo);
                current->setPlaybackMetadataValueForKey(pf::Value(std::move(ranges)), UnskippableRanges);
                current->setPlaybackMetadataValueForKey(skipInfos(skips, reading->items, reading->keyMap),
                                                        GXMediaAssetSkipInfoKey);
                current->setPlaybackMetadataValueForKey(advisoryInfos(advisories, reading->items, reading->keyMap),
                                                        GXMediaAssetAdvisoryInfo);
                // Goes through all seven single values, so those the stream did not supply are
                // passed on as empty values.
                for (const char* key : {GXMediaAssetUpNextStartTime, GXMediaAssetWatchedTime, GXMediaAssetFeatureStartTime,
                                        GXMediaAssetFeatureDuration, GXMediaAssetRatingImageURL, GXMediaAssetRatingTag,
                                        GXMediaAssetShowRatingsOverlay})
                    current->setPlaybackMetadataValueForKey(singles[key], key);
            });
        });
    }
    // Playback goes on at once; the stream metadata arrives on the asset when it has been read.
    if (completion) completion();
}

// The bookmark timer.

double HNAVPlayer::_bookmarkSaveInterval() const {
    pf::Value value = KRXStoreURLBag::sharedInstance()->valueForKey(kBookmarkIntervalBagKey);
    // A bag value that is absent or not a number falls back to the default, as does one that is
    // zero, negative or not finite in the check below.
    double interval = value.isNumber() ? value.doubleValue() : kDefaultBookmarkInterval;
    // A timer of no interval (or a negative one) would fire without pause.
    return interval > 0 && std::isfinite(interval) ? interval : kDefaultBookmarkInterval;
}

void HNAVPlayer::_startBookmarkTimerIfNeeded() {
    // A running timer keeps the interval it was started with; a changed bag value takes effect
    // only after a stop and a new start.
    if (_bookmarkSaverTimer) return;
    // The player holds the timer and the repeating timer holds its block, so a strong reference
    // here would form a cycle and keep the player alive.
    pf::Weak<HNAVPlayer> weakSelf(this);
    _bookmarkSaverTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        _bookmarkSaveInterval(), true, [weakSelf](pf::Timer*) {
            // The strong reference lasts for the call, so the player cannot go away while its
            // handler runs.
            if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_bookmarkSaverTimerFired();
        });
}

// The member is cleared before the timer is invalidated, so a start that comes in meanwhile sees
// no timer and can create a new one. Calling this with no timer running does nothing.
void HNAVPlayer::_stopBookmarkTimer() {
    pf::Ref<pf::Timer> timer = std::move(_bookmarkSaverTimer);
    _bookmarkSaverTimer = nullptr;
    if (!timer) return;
    // A player being destroyed can no longer be held through the invalidation.
    if (_deallocating)
        timer->invalidate();
    else
        invalidateWithObject(timer.get(), pf::Ref<pf::Object>(this));
}
