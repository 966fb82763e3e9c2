#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>

// A kind of media (song, movie, photo …). Kinds are compared by identity: every kind exists once,
// as one of the constants below, and is stored in item values as that object. Some kinds stand
// for several others (video for every moving-picture kind); a filter's media-type match uses that.
class KRXDataType final : public pf::Object {
public:
    const std::string& name() const { return _name; }
    std::string description() const override { return _name; }

    // Whether `kind` is this kind or one of the kinds this one stands for.
    bool includes(const KRXDataType* kind) const;

    // The constant whose name this is, or null; for reading kinds back from text.
    static pf::Ref<KRXDataType> typeNamed(const std::string& name);

    // Only the constants are made.
    explicit KRXDataType(std::string name);

private:
    ~KRXDataType() override;
    const std::string _name;
};

// These are made before main() runs and live until exit; they must not be used from other
// translation units' static initialisers.
extern const pf::Ref<KRXDataType> kKRXDataTypeAlbumExtras;
extern const pf::Ref<KRXDataType> kKRXDataTypeAudioBook;
extern const pf::Ref<KRXDataType> kKRXDataTypeDVD;
extern const pf::Ref<KRXDataType> kKRXDataTypeHomeVideo;
extern const pf::Ref<KRXDataType> kKRXDataTypeLumoraU;
extern const pf::Ref<KRXDataType> kKRXDataTypeLumoraUVideo;
extern const pf::Ref<KRXDataType> kKRXDataTypeMovie;
extern const pf::Ref<KRXDataType> kKRXDataTypeMoviePreview;
extern const pf::Ref<KRXDataType> kKRXDataTypeMovieRental;
extern const pf::Ref<KRXDataType> kKRXDataTypeMovieTrailer;
extern const pf::Ref<KRXDataType> kKRXDataTypeMusicVideo;
extern const pf::Ref<KRXDataType> kKRXDataTypeMusicVideoPreview;
extern const pf::Ref<KRXDataType> kKRXDataTypePhoto;
extern const pf::Ref<KRXDataType> kKRXDataTypePodcast;
extern const pf::Ref<KRXDataType> kKRXDataTypeRadioStation;
extern const pf::Ref<KRXDataType> kKRXDataTypeRentals;
extern const pf::Ref<KRXDataType> kKRXDataTypeSong;
extern const pf::Ref<KRXDataType> kKRXDataTypeSongPreview;
extern const pf::Ref<KRXDataType> kKRXDataTypeTVShow;
extern const pf::Ref<KRXDataType> kKRXDataTypeTVShowPreview;
extern const pf::Ref<KRXDataType> kKRXDataTypeTVShowRental;
extern const pf::Ref<KRXDataType> kKRXDataTypeVideo;
extern const pf::Ref<KRXDataType> kKRXDataTypeVideoClip;
extern const pf::Ref<KRXDataType> kKRXDataTypeVideoExtras;
extern const pf::Ref<KRXDataType> kKRXDataTypeVideoPodcast;

// The DAAP media kind a shared library sends for items of this kind (1 song, 2 movie, 0x40 TV
// show, 0x400 home video, the rentals 0x8002 and 0x8040 …); 0 for a kind it has no number for.
uint32_t KRXDAAPMediaKindForDataType(const KRXDataType* type);
