/*
 * Provides the items, artwork, chapters, track options and speaker routes that the overlay and the
 * picker read, and logs what they ask for or choose. DescribedItem builds on SongItem, and
 * TracksPlayer builds on ScriptedPlayer, replacing its chapter count with one taken from a real
 * list. Choices made through TracksPlayer's chapter, subtitle and audio setters are both logged
 * and applied, whereas a route chosen on PickableSpeakers is only logged. PickableSpeakers is the
 * shared manager while it lives and puts the earlier one back afterwards.
 */
#pragma once

#include "media/images/GXImageProxy.h"
#include "media/model/GXChapter.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXSubtitleOption.h"
#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/media/doubles/PlayerDoubles.h"

#include <optional>
#include <string>
#include <vector>

// Doubles of the description overlay and the track picker: described items, artwork of a set
// size that counts its requests, a player with chapters and track options, and the speakers.

// A picture of `width` x `height` pixels.
inline pf::Ref<KRXImage> pictureOfSize(int width, int height) {
    // Both factors are widened before multiplying, so the product is not computed in int. Neither
    // may be negative, as the cast would turn it into a huge count. A 3 x 2 picture takes 6
    // pixels.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xff6699ccu);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Artwork under one id with a picture once "loaded"; counts what it was asked.
class CountingArtProxy final : public pf::Object, public GXImageProxy {
public:
    explicit CountingArtProxy(std::string id = "art") : identifier(std::move(id)) {}
    // The id is the same for each size, so different sizes can be told apart only through
    // `sizesAsked`.
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override {
        sizesAsked.push_back(size);
        return identifier;
    }
    // The comma operator counts the request first and then yields `loaded`, so requests made while
    // the picture is still null count too. Requests for the default image are not counted.
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return ++imageRequests, loaded; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return placeholder; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    // Keeps the argument exactly as passed; the artwork goes on answering as before.
    void cancelImageRequestsForImageSizes(GXImageSize sizes) override { cancelled.push_back(sizes); }
    pf::Ref<pf::Object> object() const override { return pf::Ref<pf::Object>(const_cast<CountingArtProxy*>(this)); }

    std::string identifier;
    pf::Ref<KRXImage> loaded, placeholder;
    // Mutable, like `sizesAsked`, because the const getters update it.
    mutable int imageRequests = 0;
    mutable std::vector<GXImageSize> sizesAsked;
    std::vector<GXImageSize> cancelled;
};

// A video with the texts the overlay shows.
class DescribedItem final : public SongItem {
public:
    // `video` belongs to a base class, so it cannot go in the initializer list and is set in the
    // body. With no arguments the item is a movie with the id "described".
    explicit DescribedItem(pf::Ref<GXMediaType> type = GXMediaType::movie(), std::string id = "described")
        : SongItem(std::move(type), std::move(id)) {
        video = true;
    }
    std::optional<std::string> publisher() const override { return publisherName; }
    std::optional<std::string> mediaDescription() const override { return longDescription; }
    std::optional<std::string> sceneSummary() const override { return sceneText; }
    // Null unless the test sets `ownOverlay`.
    pf::Ref<GXControl> infoOverlay() const override { return ownOverlay; }

    std::optional<std::string> publisherName, longDescription, sceneText;
    pf::Ref<GXControl> ownOverlay;
};

// A chapter of the test video, with or without a name and a picture.
inline pf::Ref<GXChapter> chapter(int index, std::optional<std::string> name, pf::IRef<GXImageProxy> art = nullptr) {
    // Chapters are a minute long and adjoin: index 0 runs from 0 to 60 and index 2 from 120 to
    // 180.
    auto made = GXChapter::chapterWithAssetIDStartTimeEndTime("video", index * 60.0, index * 60.0 + 60);
    made->setName(std::move(name));
    // The setter is skipped for null artwork, so a chapter without a picture never has its image
    // proxy touched.
    if (art) made->setImageProxy(std::move(art));
    return made;
}

// A video player with chapters and subtitle and audio tracks the test sets.
class TracksPlayer : public ScriptedPlayer {
public:
    std::vector<pf::Ref<GXChapter>> chapters() const override { return chapterList; }
    // Derived from `chapterList`, so the inherited `chapterTotal` has no effect on this player.
    int64_t chapterCount() const override { return int64_t(chapterList.size()); }
    pf::Ref<GXChapter> chapterAtIndex(int64_t i) const override {
        // An index outside the list gives null instead of reading past it: with three chapters, -1
        // and 3 both return null.
        return i >= 0 && i < chapterCount() ? chapterList[size_t(i)] : nullptr;
    }
    int64_t currentChapterIndex() const override { return currentChapter; }
    // Logs the index and then makes it current, without a range check. A test that writes
    // `currentChapter` directly sets the starting point without adding to the log.
    void setCurrentChapterIndex(int64_t i) override { chaptersSet.push_back(i), currentChapter = i; }
    // At most one chapter is unplayable. The default of -1 matches no valid index, so all chapters
    // can be played until a test picks one.
    bool chapterIsPlayable(int64_t i) const override { return i != unplayableChapter; }
    bool hasRealChapters() const override { return !chapterList.empty(); }
    // Counts each read before returning the list, which lets a test see how often the options are
    // fetched again.
    std::vector<pf::Ref<pf::Object>> subtitleOptions() const override { return ++subtitleReads, subtitles; }
    pf::Ref<pf::Object> selectedSubtitleOption() const override { return selectedSubtitle; }
    // A null option, or the one already selected, is logged like any other, so `subtitlesSet`
    // holds each call and `selectedSubtitle` only the latest.
    void setSelectedSubtitleOption(const pf::Ref<pf::Object>& o) override { subtitlesSet.push_back(o), selectedSubtitle = o; }
    std::vector<pf::Ref<pf::Object>> audioOptions() const override { return audio; }
    pf::Ref<pf::Object> selectedAudioOption() const override { return selectedAudio; }
    void setSelectedAudioOption(const pf::Ref<pf::Object>& o) override { audioSet.push_back(o), selectedAudio = o; }
    // Logged only; no getter here reflects it.
    void setAC3Enabled(bool enabled) override { ac3.push_back(enabled); }
    pf::Ref<pf::Object> visuals() const override { return picture; }

    std::vector<pf::Ref<GXChapter>> chapterList;
    int64_t currentChapter = 0, unplayableChapter = -1;
    std::vector<pf::Ref<pf::Object>> subtitles, audio;
    pf::Ref<pf::Object> selectedSubtitle, selectedAudio;
    std::vector<int64_t> chaptersSet;
    std::vector<pf::Ref<pf::Object>> subtitlesSet, audioSet;
    std::vector<bool> ac3;
    mutable int subtitleReads = 0;
    pf::Ref<GXControl> picture;
};

// Returned as a plain object because the player's option lists and selections hold that type.
inline pf::Ref<pf::Object> subtitle(const std::string& text, std::optional<std::string> locale) {
    return pf::make<KRXSubtitleOption>(text, std::move(locale));
}

// The speaker manager for its lifetime: routes named by their identifier.
class PickableSpeakers final : public KRXMelviraManagerInterface {
public:
    // The earlier manager is read in the initializer list, before the body replaces it. Nested
    // instances must be destroyed in reverse order, or an outdated pointer would be put back.
    PickableSpeakers() : _previous(shared()) { setShared(this); }
    ~PickableSpeakers() override { setShared(_previous); }
    bool isActivelyUsingAlternateSpeakers() const override { return false; }
    // Derived from `selected`: "box" is the default route, and any other identifier counts as an
    // alternate speaker.
    bool areAlternateSpeakersSelected() const override { return selected != "box"; }
    bool speakerIsDefaultRoute(const pf::Value& route) const override { return route["uid"] == pf::Value("box"); }
    std::vector<pf::Value> pickableSpeakers() const override {
        // Routes are built afresh on each call, in the order of `uids`; an empty `uids` gives an
        // empty list.
        std::vector<pf::Value> routes;
        for (const auto& uid : uids) routes.push_back(pf::Value::dictionary({{"uid", uid}}));
        return routes;
    }
    void setDiscoveryActiveForVisibleList(bool active) override { discovery.push_back(active); }
    // An identifier absent from `uids` gives an empty value rather than a route.
    pf::Value pickableRouteForUID(const std::string& uid) const override {
        for (const auto& known : uids)
            if (known == uid) return pf::Value::dictionary({{"uid", uid}});
        return {};
    }
    bool speakerIsSelected(const pf::Value& route) const override { return route["uid"] == pf::Value(selected); }
    // Only logs the request. After a request for "tv", `routesAsked` ends with "tv" but `selected`
    // is still "box", so speakerIsSelected() keeps its old answer until the test changes
    // `selected`.
    void selectRoute(const pf::Value& route) override { routesAsked.push_back(route["uid"].stringValue()); }

    std::vector<std::string> uids{"box"};
    std::string selected = "box";
    std::vector<bool> discovery;
    std::vector<std::string> routesAsked;

private:
    KRXMelviraManagerInterface* _previous;
};
