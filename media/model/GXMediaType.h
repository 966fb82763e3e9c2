#pragma once

#include "media/images/GXImageProxy.h"
#include "ui/core/foundation/GXType.h"

#include <optional>
#include <string>
#include <vector>

class KRXImage;

// The closed vocabulary of kinds of media. Each kind is one shared instance; previews, rentals
// and variants name a parent, so that asking whether an item is a kind of movie also accepts a
// movie preview or a rental. Thirty kinds exist as soon as the class is first used, the other
// eight from their first request.
class GXMediaType final : public GXTypeClass<GXMediaType> {
public:
    GXMediaType(ConstructionKey key, std::string typeString)
        : GXTypeClass(key, std::move(typeString)) {}

    static pf::Ref<GXMediaType> song();
    static pf::Ref<GXMediaType> songPreview();
    static pf::Ref<GXMediaType> cdSong();
    static pf::Ref<GXMediaType> musicVideo();
    static pf::Ref<GXMediaType> musicVideoPreview();
    static pf::Ref<GXMediaType> podcast();
    static pf::Ref<GXMediaType> podcastSubscription();
    static pf::Ref<GXMediaType> streamingPodcast();
    static pf::Ref<GXMediaType> movie();
    static pf::Ref<GXMediaType> dvd();
    static pf::Ref<GXMediaType> moviePreview();
    static pf::Ref<GXMediaType> movieTrailer();
    static pf::Ref<GXMediaType> ytVideo();
    static pf::Ref<GXMediaType> storeRentalMovie();
    static pf::Ref<GXMediaType> demoRentalMovie();
    static pf::Ref<GXMediaType> downloadSpeedTest();
    static pf::Ref<GXMediaType> TVShow();
    static pf::Ref<GXMediaType> TVShowPreview();
    static pf::Ref<GXMediaType> storeRentalTVShow();
    static pf::Ref<GXMediaType> audioBook();
    static pf::Ref<GXMediaType> booklet();
    static pf::Ref<GXMediaType> interactiveBooklet();
    static pf::Ref<GXMediaType> coachedAudio();
    static pf::Ref<GXMediaType> photo();
    static pf::Ref<GXMediaType> internetPhoto();
    static pf::Ref<GXMediaType> flickrPhoto();
    static pf::Ref<GXMediaType> radioStation();
    static pf::Ref<GXMediaType> syncedInternetRadioStation();
    static pf::Ref<GXMediaType> internetRadioStation();
    static pf::Ref<GXMediaType> melvira();
    static pf::Ref<GXMediaType> lumoraExtras();
    static pf::Ref<GXMediaType> lumoraLP();
    static pf::Ref<GXMediaType> lumoraU();
    static pf::Ref<GXMediaType> trickPlay();
    static pf::Ref<GXMediaType> streamingVideo();
    static pf::Ref<GXMediaType> liveVideo();
    static pf::Ref<GXMediaType> videoClip();
    static pf::Ref<GXMediaType> app();

    // Groups. The first three are built once and kept; the last two are new sets on each call.
    static const std::vector<pf::Ref<GXMediaType>>& storeMediaTypes();
    static const std::vector<pf::Ref<GXMediaType>>& internetPhotoMediaTypes();
    static const std::vector<pf::Ref<GXMediaType>>& onTheGoMediaTypes();
    static std::vector<pf::Ref<GXMediaType>> unchapteredTypes();
    static std::vector<pf::Ref<GXMediaType>> liveStreamingTypes();

    // The store's media-kind string of exactly that type (not of its parents), or nullopt.
    static std::optional<std::string> storeMediaTypeStringForMediaType(const GXMediaType* type);

    // The fallback artwork of items of a type at one size code, or null.
    static pf::Ref<KRXImage> defaultImageForMediaTypeForImageSize(const GXMediaType* type,
                                                                  GXImageSize size);

    GXMediaType* parentType() const;
    void setParentType(pf::Ref<GXMediaType> parent);
    // The first canonical name up the parent chain, else "unknown".
    std::string canonicalName() const;
    void setCanonicalName(const char* name);

    // Whether `type` is this type or one of its ancestors.
    bool isKindOfMediaType(const GXMediaType* type) const;

    std::string description() const override;

    // Creates the thirty eager types, once.
    static void initializeClass();

private:
    friend class GXMediaTypeFactory;
    // Registers without running the class set-up, which itself goes through here.
    static pf::Ref<GXMediaType> initWithStringUninitialized(const char* typeString);
    ~GXMediaType() override = default;

    pf::Ref<GXMediaType> _derivedFrom;
    const char* _canonicalName = nullptr;
};

bool containsMediaType(const std::vector<pf::Ref<GXMediaType>>& types, const GXMediaType* type);
