/*
 * Supplies canned artwork, songs, an audio player and a speaker manager whose answers come mostly
 * from public fields that a test writes before or between calls. SongItem extends PlayableAsset
 * with the texts and artwork a now-playing display reads, and CloudSong ties such an item to a
 * data item and the client behind it. AudioPlayer inherits its state handling from ScriptedPlayer,
 * so its state changes are recorded and posted in the same way. Speakers installs itself as the
 * shared manager on construction, so it has to exist before the code under test looks that manager
 * up.
 */
#pragma once

#include "media/images/GXImageProxy.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXPeriodicMetadataRetrieval.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"

#include <optional>
#include <string>
#include <vector>

// Doubles of the now-playing and audio output tests: artwork, songs (also from the cloud music
// library), the audio player and the speaker manager.

// Artwork with an id per size and, once "loaded", a picture.
class ArtProxy final : public pf::Object, public GXImageProxy {
public:
    // The id depends on the size alone: a size with the value 3 gives "art-3", both before and
    // after `loaded` is set.
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override {
        return "art-" + std::to_string(size);
    }
    // Null until the test sets `loaded`; from then on each size gets that same picture.
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return loaded; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return placeholder; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    // The method is const but the reference it returns is not, hence the cast.
    pf::Ref<pf::Object> object() const override { return pf::Ref<pf::Object>(const_cast<ArtProxy*>(this)); }

    pf::Ref<KRXImage> loaded, placeholder;
};

inline pf::Ref<KRXImage> picture() {
    // Sixteen pixels of one colour, matching the 4 x 4 passed below. The image receives a bare
    // pointer without a length, so the count and the dimensions have to change together.
    std::vector<uint32_t> pixels(16, 0xff336699u);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(4, 4, pixels.data()), true);
}

class SongItem : public PlayableAsset {
public:
    using PlayableAsset::PlayableAsset;
    std::optional<std::string> title() const override { return name; }
    std::optional<std::string> artist() const override { return artistName; }
    std::optional<std::string> primaryCollectionTitle() const override { return album; }
    std::optional<std::string> mediaSummary() const override { return summary; }
    std::optional<std::string> sceneName() const override { return scene; }
    int32_t duration() const override { return length; }
    pf::IRef<GXImageProxy> imageProxy() const override { return art; }
    // Logs the requested time and returns the same artwork for each time, so a test checks
    // `requestedMS` rather than the picture. The log is mutable because the method is const.
    pf::IRef<GXImageProxy> imageProxyWithBookMarkTimeInMS(uint32_t ms) const override {
        requestedMS.push_back(ms);
        return art;
    }
    std::optional<bool> shouldShowTrackPopup() const override { return popup; }
    pf::Value floatingButtonSets() const override { return buttonSets; }

    std::optional<std::string> name, artistName, album, summary, scene;
    pf::Value buttonSets;
    int32_t length = 200;
    pf::IRef<GXImageProxy> art;
    std::optional<bool> popup;
    mutable std::vector<uint32_t> requestedMS;
};

class CloudSong final : public SongItem, public GXKRXMediaItem {
public:
    // The type is fixed to song and no id is passed on, so assetID() is nullopt until a test sets
    // `identifier`.
    CloudSong(pf::Ref<KRXDataItem> i) : SongItem(GXMediaType::song()), item(std::move(i)) {}
    pf::Ref<KRXDataItem> mediaItemRef() const override { return item; }
    pf::Ref<KRXDataItem> item;
    // Left null by the constructor; cloudSong() fills it so that the client lives as long as the
    // song.
    pf::Ref<KRXDataClient> library;  // items hold their client weakly
};

// A song of the cloud music library.
inline pf::Ref<CloudSong> cloudSong() {
    // The local reference keeps the client alive while the item and the song are being built;
    // `library` takes over that job before this function returns.
    auto client = pf::make<KRXDataClient>("cloud", kKRXDataClientTypeCloudMusic);
    auto data = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client));
    data->setValueWithoutTransactionForProperty(kKRXDataTypeSong, kKRXDataPropertyMediaType);
    auto song = pf::make<CloudSong>(data);
    song->library = client;
    song->name = "T";
    return song;
}

// The audio player: songs and radio; its periodic title is the test's.
class AudioPlayer final : public ScriptedPlayer, public GXPeriodicMetadataRetrieval {
public:
    // Movies and TV shows are listed beside the audio types, while handlesVideoForType() answers
    // false whatever type it is given.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() {
        return {GXMediaType::song(), GXMediaType::radioStation(), GXMediaType::movie(), GXMediaType::TVShow()};
    }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    bool shufflePlayback() const override { return shuffle; }
    int32_t repeatMode() const override { return repeat; }
    int64_t mediaIndex() const override { return index; }
    pf::IRef<GXMediaCollection> collection() const override { return albumCollection; }
    // The reported rate follows the state: with `rate` at 2.0 it is 2.0 while playing and 0.0 in
    // each other state, so a test need not reset `rate` when it pauses.
    pf::Value playbackInfo() const override {
        return pf::Value::dictionary({{"rate", state == kGXMediaPlayerStatePlaying ? rate : 0.0}});
    }
    float volume() const override { return level; }
    pf::Value additionalNowPlayingMetadata() const override { return extra; }
    // Completes with an empty value before returning, so callers must cope with the completion
    // running inside their own call. The title is read separately, through
    // periodicMetadataTitle().
    void loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataType, Completion completion) override {
        completion({});
    }
    std::optional<std::string> periodicMetadataTitle() override { return periodicTitle; }

    bool shuffle = false;
    int32_t repeat = 0;
    int64_t index = 0;
    double rate = 1.0;
    float level = 1.0f;
    pf::Value extra;
    pf::IRef<GXMediaCollection> albumCollection;
    std::optional<std::string> periodicTitle;
};

// Installed as the speaker manager for its lifetime.
class Speakers final : public KRXMelviraManagerInterface, public KRXMelviraVolumeSlider {
public:
    // The shared manager is this very object, registered by address, and the destructor leaves the
    // shared slot empty.
    Speakers() { setShared(this); }
    ~Speakers() override { setShared(nullptr); }
    bool isActivelyUsingAlternateSpeakers() const override { return false; }
    bool areAlternateSpeakersSelected() const override { return alternate; }
    bool speakerIsDefaultRoute(const pf::Value&) const override { return true; }
    bool destinationIsVimmera() const override { return toBox; }
    // One object serves as both manager and slider. With `slider` false the result is null, which
    // stands for a screen without a volume slider.
    KRXMelviraVolumeSlider* onScreenVolumeSlider() const override {
        return slider ? const_cast<Speakers*>(this) : nullptr;
    }
    // Values are logged in call order and change no other answer of this double.
    void setValue(float value) override { sliderValues.push_back(value); }
    // The three flags are independent: setting `toBox` does not select alternate speakers, so a
    // test sets each one its scenario needs.
    bool toBox = false, slider = false, alternate = false;
    std::vector<float> sliderValues;
};
