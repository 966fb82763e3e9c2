#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* PFMetadataKeySpaceID3 = "org.id3";
// The store's MP4 format: four-character keys such as "©nam" and "covr".
inline constexpr const char* PFMetadataKeySpaceStore = "itsk";
inline constexpr const char* PFMetadataKeySpaceCommon = "comn";
// A master playlist's data tags, keyed by their DATA-ID.
inline constexpr const char* PFMetadataKeySpaceSessionData = "org.hls.session-data";
inline constexpr const char* PFMetadataFormatID3Metadata = "org.id3";
inline constexpr const char* PFMetadataFormatStoreMetadata = "com.zelto.storemetadata";

inline constexpr const char* PFMetadataCommonKeyTitle = "title";
inline constexpr const char* PFMetadataCommonKeyArtist = "artist";
inline constexpr const char* PFMetadataCommonKeyAlbumName = "albumName";
inline constexpr const char* PFMetadataCommonKeyArtwork = "artwork";

// The extra attribute that carries a frame's own label: a WXXX description, a PRIV owner.
inline constexpr const char* PFMetadataExtraAttributeInfoKey = "info";

// One piece of metadata of an asset or a stream. Its value is read with the item; the load
// calls keep the shape of the asset's, so callers can treat both alike. Main-thread object.
class PFMetadataItem final : public pf::Object, public pf::KeyValueObserving {
public:
    PFMetadataItem(pf::Value key, std::string keySpace, pf::Value value);
    // An item whose value is read only when asked for (a large picture, a text kept elsewhere):
    // the loader runs once on a worker queue at the first load, whose completions then run on
    // that worker. Until it has, the value keys are unknown (or loading) and read as null.
    using ValueLoader = std::function<pf::Value()>;
    static pf::Ref<PFMetadataItem> metadataItemWithKeyKeySpaceValueLoader(pf::Value key, std::string keySpace,
                                                                         ValueLoader loader);

    const pf::Value& key() const { return _key; }
    const std::string& keySpace() const { return _keySpace; }
    // The key space and the key as one text: "org.hls.session-data/com.zelto.hls.pre-roll.count".
    std::string identifier() const;
    // "title", "artwork" … when the key has a common meaning, else "".
    const std::string& commonKey() const { return _commonKey; }
    const std::string& locale() const { return _locale; }
    pf::MediaTime time() const { return _time; }
    pf::MediaTime duration() const { return _duration; }
    const pf::Value& extraAttributes() const { return _extraAttributes; }
    pf::Value value() const;
    std::string stringValue() const;
    pf::Bytes dataValue() const;

    void setCommonKey(std::string key) { _commonKey = std::move(key); }
    void setLocale(std::string locale) { _locale = std::move(locale); }
    void setTime(pf::MediaTime time) { _time = time; }
    void setDuration(pf::MediaTime duration) { _duration = duration; }
    void setExtraAttributes(pf::Value attributes) { _extraAttributes = std::move(attributes); }

    // The keys are "value" and its typed readings "stringValue", "numberValue", "dataValue" and
    // "dateValue" (null when the value is of another type); all come with the item unless it was
    // made with a loader. Cancelling a load under way makes its keys cancelled; the completions
    // still run once.
    void loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>& keys,
                                                          std::function<void()> completion);
    int statusOfValueForKeyError(const std::string& key, pf::Ref<pf::Error>* error = nullptr) const;
    void cancelLoading();

    pf::Value valueForKey(const std::string& key) const override;

    static std::vector<pf::Ref<PFMetadataItem>> metadataItemsFromArrayWithKeyKeySpace(
        const std::vector<pf::Ref<PFMetadataItem>>& items, const pf::Value& key, const std::string& keySpace);
    static std::vector<pf::Ref<PFMetadataItem>> metadataItemsFromArrayWithLocale(
        const std::vector<pf::Ref<PFMetadataItem>>& items, const std::string& locale);
    // The items of an asset's "metadata" value.
    static std::vector<pf::Ref<PFMetadataItem>> itemsOfValue(const pf::Value& list);

private:
    ~PFMetadataItem() override;
    pf::Value _key;
    std::string _keySpace;
    std::string _commonKey;
    std::string _locale;
    pf::MediaTime _time = pf::MediaTime::invalid();
    pf::MediaTime _duration = pf::MediaTime::invalid();
    pf::Value _extraAttributes = pf::Value::dictionary();
    pf::Value _value;

    // Only items made with a loader use these.
    ValueLoader _loader;
    mutable std::mutex _loadMutex;
    int _loadStatus = 2;  // PFKeyValueStatusLoaded
    std::vector<std::function<void()>> _loadCompletions;
};

// Timed metadata that belongs together, with the time range it covers.
class PFTimedMetadataGroup final : public pf::Object {
public:
    PFTimedMetadataGroup(std::vector<pf::Ref<PFMetadataItem>> items, pf::MediaTimeRange timeRange);
    const std::vector<pf::Ref<PFMetadataItem>>& items() const { return _items; }
    const pf::MediaTimeRange& timeRange() const { return _timeRange; }

private:
    ~PFTimedMetadataGroup() override;
    std::vector<pf::Ref<PFMetadataItem>> _items;
    pf::MediaTimeRange _timeRange;
};

namespace pf {

// The metadata of a file's bytes (ID3 in MP3, the store's MP4 atoms in MP4 and M4A), and the
// metadata formats found. Damaged frames are left out; the others stay.
struct MetadataReading {
    std::vector<Ref<PFMetadataItem>> items;
    std::vector<std::string> formats;
};
MetadataReading readMetadataOfFile(const std::string& path);
MetadataReading readMetadataOfBytes(const Bytes& bytes, const std::string& nameHint);
// The frames of one ID3v2 tag (the tags a stream carries in its segments).
MetadataReading readID3Tag(const Bytes& tag);
// The gain in decibels a file's tags ask for to play at the common loudness (its ReplayGain
// track gain), or nothing when the file has none or cannot be read.
std::optional<float> readTrackGainOfFile(const std::string& path);

}  // namespace pf
