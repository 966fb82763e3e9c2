#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class PFAssetTrack;
class PFMediaSelectionGroup;
class PFMediaSelectionOption;
class PFTimedMetadataGroup;

// Status of one key of an asset's asynchronous loading.
enum PFKeyValueStatus : int {
    PFKeyValueStatusUnknown = 0,
    PFKeyValueStatusLoading = 1,
    PFKeyValueStatusLoaded = 2,
    PFKeyValueStatusFailed = 3,
    PFKeyValueStatusCancelled = 4,
};

inline constexpr const char* PFMediaErrorDomain = "PFMediaErrorDomain";
// Codes of PFMediaErrorDomain.
inline constexpr int64_t PFMediaErrorUnknown = 1;
inline constexpr int64_t PFMediaErrorCannotOpen = 2;     // missing, unreadable or not media
inline constexpr int64_t PFMediaErrorNotPlayable = 3;    // opened, but nothing in it plays here
inline constexpr int64_t PFMediaErrorUnsupportedKey = 4;
inline constexpr int64_t PFMediaErrorCancelled = 5;
inline constexpr int64_t PFMediaErrorNetwork = 6;        // a transfer failed or was refused
inline constexpr int64_t PFMediaErrorDecode = 7;         // the stream broke while playing
// The audio output was lost (its sound server went, its device was unplugged): the media
// services were reset under the player, which must be set up again. The foundation's value.
inline constexpr int64_t PFMediaErrorMediaServicesWereReset = -11819;

// A timed piece of media that can be played. Its properties are loaded on demand: a caller
// asks for keys with loadValuesAsynchronouslyForKeysCompletionHandler and reads each key's status
// before its value. Main-thread object; the completion runs on the main thread.
class PFAsset : public pf::Object, public pf::KeyValueObserving {
public:
    using Completion = std::function<void()>;

    // Known keys: "tracks", "availableMediaCharacteristicsWithMediaSelectionOptions",
    // "availableChapterLocales", "duration", "availableMetadataFormats",
    // "preferredSoundCheckVolumeNormalization", "playable", "metadata", "SHA1Digest".
    // An unknown key fails with PFErrorUnsupportedKey. Keys already loaded or failed are not
    // loaded again. The completion runs once, when every asked key has an outcome.
    void loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>& keys,
                                                          Completion completion);
    int statusOfValueForKeyError(const std::string& key, pf::Ref<pf::Error>* error = nullptr) const;
    // Keys still loading become cancelled and their completions run.
    void cancelLoading();

    // Values, meaningful once their key has loaded.
    pf::MediaTime duration() const { return _duration; }
    const std::vector<pf::Ref<PFAssetTrack>>& tracks() const { return _tracks; }
    std::vector<pf::Ref<PFAssetTrack>> tracksWithMediaType(const std::string& mediaType) const;
    bool isPlayable() const { return _playable; }
    // pf::Value arrays of PFMetadataItem objects and of strings.
    const pf::Value& metadata() const { return _metadata; }
    const pf::Value& availableMetadataFormats() const { return _availableMetadataFormats; }
    const pf::Value& availableChapterLocales() const { return _availableChapterLocales; }
    const pf::Value& availableMediaCharacteristicsWithMediaSelectionOptions() const {
        return _availableMediaCharacteristics;
    }
    float preferredSoundCheckVolumeNormalization() const { return _soundCheckNormalization; }
    // The audible ("public.audible") or legible ("public.legible") group, null when the asset
    // offers no choice of that kind.
    pf::Ref<PFMediaSelectionGroup> mediaSelectionGroupForMediaCharacteristic(const std::string& characteristic) const;
    // The group of an option's property list (the first, in the asset's order, with an option of
    // its media type) and, in `option`, the group's option the list describes (null when none
    // does). Null when no group has that media type.
    pf::Ref<PFMediaSelectionGroup> mediaSelectionGroupForPropertyListMediaSelectionOption(
        const pf::Value& propertyList, pf::Ref<PFMediaSelectionOption>* option) const;
    // Chapters titled in a locale ("und" when the media names none), each a group whose items
    // have the asked common keys ("title", "artwork").
    std::vector<pf::Ref<PFTimedMetadataGroup>> chapterMetadataGroupsWithTitleLocaleContainingItemsWithCommonKeys(
        const std::string& locale, const std::vector<std::string>& commonKeys) const;
    // The SHA-1 of the media's bytes.
    const pf::Bytes& sha1Digest() const { return _sha1Digest; }

    pf::Value valueForKey(const std::string& key) const override;

protected:
    PFAsset();
    ~PFAsset() override;

    // What the loader found, delivered on the main thread. A key missing from `failures` and
    // from the result's values has loaded.
    struct LoadResult {
        std::map<std::string, pf::Ref<pf::Error>> failures;
        pf::MediaTime duration;
        std::vector<pf::Ref<PFAssetTrack>> tracks;
        bool playable = false;
        float soundCheckNormalization = 0;  // decibels
        pf::Value metadata = pf::Value::array();
        pf::Value metadataFormats = pf::Value::array();
        pf::Value chapterLocales = pf::Value::array();
        pf::Value characteristics = pf::Value::array();
        pf::Bytes sha1Digest;
        std::map<std::string, pf::Ref<PFMediaSelectionGroup>> selectionGroups;
        std::map<std::string, std::vector<pf::Ref<PFTimedMetadataGroup>>> chapters;  // by locale
    };
    // Starts loading `keys` and later calls finishLoading with the result on the main thread.
    virtual void startLoadingKeys(const std::vector<std::string>& keys) = 0;
    void finishLoading(const std::vector<std::string>& keys, LoadResult result);

private:
    struct Waiter {
        std::vector<std::string> keys;
        Completion completion;
    };
    void runFinishedWaiters();

    std::map<std::string, int> _status;
    std::map<std::string, pf::Ref<pf::Error>> _errors;
    std::vector<Waiter> _waiters;

    pf::MediaTime _duration;
    std::vector<pf::Ref<PFAssetTrack>> _tracks;
    bool _playable = false;
    pf::Value _metadata = pf::Value::array();
    pf::Value _availableMetadataFormats = pf::Value::array();
    pf::Value _availableChapterLocales = pf::Value::array();
    pf::Value _availableMediaCharacteristics = pf::Value::array();
    float _soundCheckNormalization = 0;
    pf::Bytes _sha1Digest;
    std::map<std::string, pf::Ref<PFMediaSelectionGroup>> _selectionGroups;
    std::map<std::string, std::vector<pf::Ref<PFTimedMetadataGroup>>> _chapters;
};
