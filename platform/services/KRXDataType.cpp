/*
 * Creates the single object that stands for each media kind, finds kinds by name, and answers
 * which kinds a group covers and which DAAP number a kind has. The constants are built during
 * static initialisation, each entering itself in a name table through makeType(). After that the
 * table is only read, so lookups take no lock. All comparisons are between pointers, so a second
 * object with the same name would match nothing.
 */
#include "platform/services/KRXDataType.h"

#include <map>
#include <vector>

namespace {

std::map<std::string, KRXDataType*, std::less<>>& typesByName() {
    // Created on first use, so it is ready when the first constant registers itself, and never
    // deleted.
    static auto* types = new std::map<std::string, KRXDataType*, std::less<>>();
    return *types;
}

pf::Ref<KRXDataType> makeType(const char* name) {
    auto type = pf::make<KRXDataType>(name);
    // The table holds a plain pointer and does not keep the kind alive; the constant that receives
    // the returned reference does.
    typesByName()[name] = type.get();
    return type;
}

}  // namespace

KRXDataType::KRXDataType(std::string name) : _name(std::move(name)) {}

KRXDataType::~KRXDataType() = default;

pf::Ref<KRXDataType> KRXDataType::typeNamed(const std::string& name) {
    // Uses find() because operator[] would add a null entry for an unknown name. A hit wraps the
    // existing object, so the result is identical to the constant.
    auto it = typesByName().find(name);
    return it == typesByName().end() ? nullptr : pf::Ref<KRXDataType>(it->second);
}

// Each string repeats its constant's name, and typeNamed() finds a kind by that exact text, so
// changing a string breaks reading back text written with the old one. A new kind also needs its
// declaration in the header and, where they apply, entries in the group table and the DAAP table
// below.
const pf::Ref<KRXDataType> kKRXDataTypeAlbumExtras = makeType("kKRXDataTypeAlbumExtras");
const pf::Ref<KRXDataType> kKRXDataTypeAudioBook = makeType("kKRXDataTypeAudioBook");
const pf::Ref<KRXDataType> kKRXDataTypeDVD = makeType("kKRXDataTypeDVD");
const pf::Ref<KRXDataType> kKRXDataTypeHomeVideo = makeType("kKRXDataTypeHomeVideo");
const pf::Ref<KRXDataType> kKRXDataTypeLumoraU = makeType("kKRXDataTypeLumoraU");
const pf::Ref<KRXDataType> kKRXDataTypeLumoraUVideo = makeType("kKRXDataTypeLumoraUVideo");
const pf::Ref<KRXDataType> kKRXDataTypeMovie = makeType("kKRXDataTypeMovie");
const pf::Ref<KRXDataType> kKRXDataTypeMoviePreview = makeType("kKRXDataTypeMoviePreview");
const pf::Ref<KRXDataType> kKRXDataTypeMovieRental = makeType("kKRXDataTypeMovieRental");
const pf::Ref<KRXDataType> kKRXDataTypeMovieTrailer = makeType("kKRXDataTypeMovieTrailer");
const pf::Ref<KRXDataType> kKRXDataTypeMusicVideo = makeType("kKRXDataTypeMusicVideo");
const pf::Ref<KRXDataType> kKRXDataTypeMusicVideoPreview = makeType("kKRXDataTypeMusicVideoPreview");
const pf::Ref<KRXDataType> kKRXDataTypePhoto = makeType("kKRXDataTypePhoto");
const pf::Ref<KRXDataType> kKRXDataTypePodcast = makeType("kKRXDataTypePodcast");
const pf::Ref<KRXDataType> kKRXDataTypeRadioStation = makeType("kKRXDataTypeRadioStation");
const pf::Ref<KRXDataType> kKRXDataTypeRentals = makeType("kKRXDataTypeRentals");
const pf::Ref<KRXDataType> kKRXDataTypeSong = makeType("kKRXDataTypeSong");
const pf::Ref<KRXDataType> kKRXDataTypeSongPreview = makeType("kKRXDataTypeSongPreview");
const pf::Ref<KRXDataType> kKRXDataTypeTVShow = makeType("kKRXDataTypeTVShow");
const pf::Ref<KRXDataType> kKRXDataTypeTVShowPreview = makeType("kKRXDataTypeTVShowPreview");
const pf::Ref<KRXDataType> kKRXDataTypeTVShowRental = makeType("kKRXDataTypeTVShowRental");
const pf::Ref<KRXDataType> kKRXDataTypeVideo = makeType("kKRXDataTypeVideo");
const pf::Ref<KRXDataType> kKRXDataTypeVideoClip = makeType("kKRXDataTypeVideoClip");
const pf::Ref<KRXDataType> kKRXDataTypeVideoExtras = makeType("kKRXDataTypeVideoExtras");
const pf::Ref<KRXDataType> kKRXDataTypeVideoPodcast = makeType("kKRXDataTypeVideoPodcast");

bool KRXDataType::includes(const KRXDataType* kind) const {
    if (!kind) return false;
    // Each kind includes itself, so the groups below need not list their own head.
    if (kind == this) return true;
    // The kinds that stand for several others, with their members.
    static const auto* groups = new std::map<const KRXDataType*, std::vector<const KRXDataType*>>{
        {kKRXDataTypeVideo.get(),
         {kKRXDataTypeMovie.get(), kKRXDataTypeMoviePreview.get(), kKRXDataTypeMovieRental.get(),
          kKRXDataTypeMovieTrailer.get(), kKRXDataTypeTVShow.get(), kKRXDataTypeTVShowPreview.get(),
          kKRXDataTypeTVShowRental.get(), kKRXDataTypeMusicVideo.get(),
          kKRXDataTypeMusicVideoPreview.get(), kKRXDataTypeHomeVideo.get(),
          kKRXDataTypeVideoClip.get(), kKRXDataTypeVideoPodcast.get(),
          kKRXDataTypeLumoraUVideo.get(), kKRXDataTypeDVD.get()}},
        {kKRXDataTypeRentals.get(), {kKRXDataTypeMovieRental.get(), kKRXDataTypeTVShowRental.get()}},
        {kKRXDataTypePodcast.get(), {kKRXDataTypeVideoPodcast.get()}},
        {kKRXDataTypeLumoraU.get(), {kKRXDataTypeLumoraUVideo.get()}},
    };
    // The table is filled on the first call that gets past the checks above, so the constants must
    // exist by then. It is keyed by the wider kind: video finds movie, but movie has no entry and
    // does not find video.
    auto it = groups->find(this);
    if (it == groups->end()) return false;
    // Members are compared directly and their own groups are not followed, so a kind must be
    // listed under every group it belongs to. A movie rental stands under both video and rentals
    // for that reason; the rentals kind itself is not part of video.
    for (const KRXDataType* member : it->second) {
        if (member == kind) return true;
    }
    return false;
}

uint32_t KRXDAAPMediaKindForDataType(const KRXDataType* type) {
    // Null gets 0, the same answer as a kind without a number.
    if (!type) return 0;
    struct Kind {
        const KRXDataType* type;
        uint32_t number;
    };
    // Exact kinds first: a video podcast is a podcast too, and numbered as the video one.
    for (const Kind& kind : {Kind{kKRXDataTypeSong.get(), 1}, Kind{kKRXDataTypeMovie.get(), 2},
                             Kind{kKRXDataTypeMovieRental.get(), 0x8002}, Kind{kKRXDataTypeTVShow.get(), 64},
                             Kind{kKRXDataTypeTVShowRental.get(), 0x8040}, Kind{kKRXDataTypeHomeVideo.get(), 0x400},
                             Kind{kKRXDataTypeVideoPodcast.get(), 36}, Kind{kKRXDataTypeMusicVideo.get(), 32},
                             Kind{kKRXDataTypeLumoraU.get(), 0x200000}, Kind{kKRXDataTypeLumoraUVideo.get(), 0x200002},
                             Kind{kKRXDataTypeAudioBook.get(), 8}, Kind{kKRXDataTypeAlbumExtras.get(), 0x10001}}) {
        // Matching is by identity, not by includes(), so a kind does not borrow its group's
        // number: a movie preview ends up with 0, not with the 2 of a movie.
        if (type == kind.type) return kind.number;
    }
    // The video podcast has already returned 36 from the table, so of the podcast group only the
    // plain podcast gets here and receives 4. Kinds outside the table and the group, such as
    // photo, get 0.
    return kKRXDataTypePodcast->includes(type) ? 4 : 0;
}
