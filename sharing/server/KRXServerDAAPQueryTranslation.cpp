// The query-translation operations of KRXServerDAAPRequestHandler: a remote request's criteria,
// sort type and property names in the box's data-query terms.
#include "sharing/server/KRXServerDAAPRequestHandler.h"

#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMString.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"

#include <string_view>
#include <unordered_map>

namespace {
constexpr int32_t kFilterOpEquals = 0;
constexpr int32_t kFilterOpDiffers = 1;
constexpr int32_t kQueryTypeItems = 1;
constexpr int32_t kQueryTypeAlbums = 2;
constexpr int32_t kQueryTypeArtists = 3;
constexpr int32_t kCompoundAny = 0;
constexpr int32_t kCompoundAll = 1;

pf::Value stringValueOf(const CriterionInfo& criterion) {
    LMString text;
    CriterionInfoCopyStringValue(&text, &criterion);
    const char* utf8 = text.getUTF8CString();
    return pf::Value(std::string(utf8 ? utf8 : ""));
}

int64_t integerOf(const CriterionInfo& criterion) {
    int64_t value = 0;
    if (CriterionInfoCopyInteger64Value(&criterion, &value) != 0) return 0;
    return value;
}

pf::Value numberValueOf(const CriterionInfo& criterion) { return pf::Value(uint64_t(integerOf(criterion))); }

pf::Ref<KRXDataType> mediaTypeForMediaKind(uint32_t kind) {
    switch (kind) {
    case 1: return kKRXDataTypeSong;
    case 2: return kKRXDataTypeMovie;
    case 4:
    case 5: return kKRXDataTypePodcast;
    case 6: return kKRXDataTypeVideoPodcast;
    case 8: return kKRXDataTypeAudioBook;
    case 32: return kKRXDataTypeMusicVideo;
    case 64: return kKRXDataTypeTVShow;
    case 2097152:
    case 2097153: return kKRXDataTypeLumoraU;
    case 2097154: return kKRXDataTypeLumoraUVideo;
    default: return nullptr;
    }
}
}  // namespace

uint64_t KRXServerDAAPRequestHandler::idFromCriteriaList(SearchCriteriaList* list) {
    if (!list) return 0;
    if (SearchCriteriaListBeginAccess(list) != 0) return 0;
    int64_t value = 0;
    CriterionInfo info{};
    bool ok = SearchCriteriaListGetCriterion(list, 0, &info) == 0 && !info.isSubList &&
              SearchCriteriaListGetInteger64AtIndex(list, 0, &value) == 0;
    (void)SearchCriteriaListEndAccess(list);  // an access that was opened always closes
    return ok ? uint64_t(value) : 0;
}

const char* KRXServerDAAPRequestHandler::krxSortStringForDAAPSortType(int32_t sortType) {
    switch (sortType) {
    case 1: return kKRXDataPropertyArtistName;
    case 2: return kKRXDataPropertyCollectionName;
    case 3: return kKRXDataPropertyName;
    case 4: return kKRXDataPropertyDateReleased;
    case 5: return kKRXDataPropertyDateAdded;
    case 6: return kKRXDataPropertyDatePlayed;
    default: return nullptr;
    }
}

std::optional<int32_t> KRXServerDAAPRequestHandler::_filterOperatorForMatchType(uint32_t matchType) {
    bool negated = matchType & kSearchOptNegate;
    if (matchType & kSearchOpIs) return negated ? kFilterOpDiffers : kFilterOpEquals;
    // The data query has no "not" for the other operators: a negated one would match the opposite.
    if (negated) return std::nullopt;
    if (matchType & kSearchOpContains) return 6;
    if (matchType & kSearchOpStartsWith) return 8;
    if (matchType & kSearchOpEndsWith) return 9;
    if (matchType & kSearchOpGreater) return 2;
    if (matchType & kSearchOpGreaterOrEqual) return 4;
    if (matchType & kSearchOpLess) return 3;
    if (matchType & kSearchOpLessOrEqual) return 5;
    // Ranges, bit tests and masked equality have no counterpart.
    return std::nullopt;
}

std::optional<pf::Ref<KRXDataQueryFilter>> KRXServerDAAPRequestHandler::newKRXFilterForCriteria(
    const CriterionInfo& criterion, int32_t queryType) {
    const char* property = nullptr;
    pf::Value value;
    switch (criterion.property) {
    case 2: property = kKRXDataPropertyName; value = stringValueOf(criterion); break;
    case 3:
        property = queryType == kQueryTypeAlbums ? kKRXDataPropertyName : kKRXDataPropertyCollectionName;
        value = stringValueOf(criterion);
        break;
    case 4:
        property = queryType == kQueryTypeArtists ? kKRXDataPropertyName : kKRXDataPropertyArtistName;
        value = stringValueOf(criterion);
        break;
    case 8: property = kKRXDataPropertyGenre; value = stringValueOf(criterion); break;
    case 18: property = kKRXDataPropertyComposer; value = stringValueOf(criterion); break;
    case 22: property = kKRXDataPropertyUserPlayCount; value = numberValueOf(criterion); break;
    case 27:
        if (queryType < kQueryTypeItems || queryType > kQueryTypeArtists) return pf::Ref<KRXDataQueryFilter>();
        property = kKRXDataPropertyID;
        value = numberValueOf(criterion);
        break;
    case 30: property = kKRXDataPropertyPlaylistID; value = numberValueOf(criterion); break;
    case 60: {
        auto type = mediaTypeForMediaKind(uint32_t(uint64_t(integerOf(criterion)) & 0xFFFFFFFFu));
        if (!type) return pf::Ref<KRXDataQueryFilter>();
        property = kKRXDataPropertyMediaType;
        value = pf::Value(type);
        break;
    }
    case 62: property = kKRXDataPropertyShowName; value = stringValueOf(criterion); break;
    case 63: property = kKRXDataPropertySeasonNumber; value = numberValueOf(criterion); break;
    case 71: property = kKRXDataPropertyCollectionArtistName; value = stringValueOf(criterion); break;
    case 77:
        if (integerOf(criterion) == 0) return pf::Ref<KRXDataQueryFilter>();
        property = kKRXDataPropertyAlbumIDForItem;
        value = numberValueOf(criterion);
        break;
    case 142: property = kKRXDataPropertyArtistIDForMedia; value = numberValueOf(criterion); break;
    case 171: property = kKRXDataPropertyID; value = numberValueOf(criterion); break;
    default: return pf::Ref<KRXDataQueryFilter>();
    }
    auto op = _filterOperatorForMatchType(criterion.operatorWord);
    if (!op) return std::nullopt;
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, *op, std::move(value));
}

std::optional<std::vector<pf::Ref<KRXDataQueryFilter>>> KRXServerDAAPRequestHandler::krxFiltersForCriteriaList(
    SearchCriteriaList* list, int32_t queryType) {
    uint32_t flags = 0;
    if (!list || SearchCriteriaListGetFlags(list, &flags) != 0) return std::nullopt;
    // The data query cannot negate a whole list.
    if (flags & kSearchCriteriaNegate) return std::nullopt;
    bool matchAny = flags & kSearchCriteriaMatchAny;
    std::vector<pf::Ref<KRXDataQueryFilter>> filters;
    uint32_t count = SearchCriteriaListGetCount(list);
    for (uint32_t index = 0; index < count; ++index) {
        CriterionInfo info{};
        if (SearchCriteriaListGetCriterion(list, index, &info) != 0) return std::nullopt;
        if (info.isSubList) {
            uint32_t subFlags = 0;
            if (info.operatorWord & kSearchOptNegate) return std::nullopt;
            if (!info.subList || SearchCriteriaListGetFlags(info.subList, &subFlags) != 0) return std::nullopt;
            auto nested = krxFiltersForCriteriaList(info.subList, queryType);
            if (!nested) return std::nullopt;
            // An all-list among alternatives stays one alternative; among conditions that must
            // all hold, its conditions simply join them.
            if (matchAny && !(subFlags & kSearchCriteriaMatchAny) && nested->size() > 1)
                filters.push_back(pf::make<KRXDataQueryCompoundFilter>(std::move(*nested), kCompoundAll));
            else
                filters.insert(filters.end(), nested->begin(), nested->end());
            continue;
        }
        auto filter = newKRXFilterForCriteria(info, queryType);
        if (!filter) return std::nullopt;
        if (*filter) filters.push_back(std::move(*filter));
    }
    if (matchAny && filters.size() > 1) {
        pf::Ref<KRXDataQueryFilter> any = pf::make<KRXDataQueryCompoundFilter>(std::move(filters), kCompoundAny);
        return std::vector<pf::Ref<KRXDataQueryFilter>>{any};
    }
    return filters;
}

const char* KRXServerDAAPRequestHandler::_krxPropertyForDAAPProperty(const std::string& name) {
    static const auto* table = new std::unordered_map<std::string_view, const char*>{
        {"dmap.itemid", kKRXDataPropertyID},
        {"com.zelto.lumora.cloud-id", kKRXDataPropertyFennickID},
        {"daap.songalbumid", kKRXDataPropertyAlbumIDForItem},
        {"daap.songartist", kKRXDataPropertyArtistName},
        {"daap.songalbum", kKRXDataPropertyCollectionName},
        {"daap.songcontentrating", kKRXDataPropertyContentRating},
        {"com.zelto.lumora.content-rating", kKRXDataPropertyExtendedContentRating},
        {"daap.songcontentdescription", kKRXDataPropertyMerrowMixArtists},
        {"daap.songdescription", kKRXDataPropertyDescription},
        {"daap.songlongcontentdescription", kKRXDataPropertyLongDescription},
        {"daap.songtime", kKRXDataPropertyDuration},
        {"daap.songgenre", kKRXDataPropertyGenre},
        {"dmap.itemname", kKRXDataPropertyName},
        {"daap.songhasbeenplayed", kKRXDataPropertyHasBeenPlayed},
        {"daap.songcomposer", kKRXDataPropertyComposer},
        {"daap.songdatereleased", kKRXDataPropertyDateReleased},
        {"com.zelto.lumora.extended-media-kind", kKRXDataPropertyMediaType},
        {"com.zelto.lumora.mediakind", kKRXDataPropertyMediaType},
        {"com.zelto.lumora.is-hd-video", kKRXDataPropertyIsHD},
        {"daap.songstarttime", kKRXDataPropertyStartTime},
        {"daap.songstoptime", kKRXDataPropertyStopTime},
        {"com.zelto.lumora.movie-info-xml", kKRXDataPropertyMovieDetails},
        {"daap.songtrackcount", kKRXDataPropertyCollectionItemCount},
        {"daap.songalbumartist", kKRXDataPropertyCollectionArtistName},
        {"daap.songcompilation", kKRXDataPropertyAlbumIsCompilation},
        {"com.zelto.lumora.gapless-heur", kKRXDataPropertyGaplessHeuristic},
        {"com.zelto.lumora.gapless-enc-del", kKRXDataPropertyGaplessEncodingDelayCode},
        {"com.zelto.lumora.gapless-enc-dr", kKRXDataPropertyGaplessEncodingDrainCode},
        {"com.zelto.lumora.gapless-dur", kKRXDataPropertyGaplessDurationCode},
        {"com.zelto.lumora.gapless-resy", kKRXDataPropertyGaplessFrameResynchCode},
        {"daap.groupalbumcount", kKRXDataPropertyCollectionCollectionCount},
        {"daap.songbookmark", kKRXDataPropertyBookmarkTime},
        {"daap.songdateadded", kKRXDataPropertyDateAdded},
        {"daap.songdatepurchased", kKRXDataPropertyDatePurchased},
        {"com.zelto.lumora.episode-sort", kKRXDataPropertyEpisodeNumber},
        {"com.zelto.lumora.season-num", kKRXDataPropertySeasonNumber},
        {"com.zelto.lumora.norm-volume", kKRXDataPropertySoundCheckData},
        {"daap.songartistid", kKRXDataPropertyArtistIDForMedia},
        {"daap.songuserplaycount", kKRXDataPropertyUserPlayCount},
        {"daap.songtracknumber", kKRXDataPropertyTrackNumber},
        {"com.zelto.lumora.special-playlist", kKRXDataPropertyPlaylistKind},
        {"com.zelto.lumora.smart-playlist", kKRXDataPropertyIsSmartPlaylist},
        {"com.zelto.lumora.saved-merrow", kKRXDataPropertyIsSavedMerrowPlaylist},
        {"dmap.haschildcontainers", kKRXDataPropertyIsFolderPlaylist},
        {"com.zelto.lumora.lmrs-songid", kKRXDataPropertyStoreItemID},
        {"daap.songdateplayed", kKRXDataPropertyDatePlayed},
        {"com.zelto.lumora.series-name", kKRXDataPropertyShowName},
        {"daap.songdisabled", kKRXDataPropertyIsItemDisabled},
        {"com.zelto.lumora.rental-start", kKRXDataPropertyRentalStartDate},
        {"com.zelto.lumora.rental-duration", kKRXDataPropertyRentalDurationSeconds},
        {"com.zelto.lumora.rental-pb-start", kKRXDataPropertyRentalPlaybackStartDate},
        {"com.zelto.lumora.rental-pb-duration", kKRXDataPropertyRentalPlaybackDurationSeconds},
        {"dmap.containeritemid", kKRXDataPropertyPlaylistItemID},
        {"dmap.parentcontainerid", kKRXDataPropertyParentContainerID},
        {"com.zelto.lumora.playlist-contains-media-type", kKRXDataPropertyPlaylistMediaType},
        {"com.zelto.lumora.playlist-contains-media-type-count", kKRXDataPropertyPlaylistItemCount},
        {"daap.groupmatchedqueryalbumcount", kKRXDataPropertyQueryMatchedAlbumCount},
        {"daap.groupmatchedqueryitemcount", kKRXDataPropertyQueryMatchedAlbumItemCount},
        {"com.zelto.lumora.artworkchecksum", kKRXDataPropertyArtworkChecksum},
        {"daap.songuserskipcount", kKRXDataPropertyUserSkipCount},
        {"dmap.itemcount", kKRXDataPropertyCollectionCount},
        {"daap.songuserrating", kKRXDataPropertyUserRating},
        {"dmap.downloadstatus", kKRXDataPropertyIsMediaAvailable},
    };
    auto found = table->find(name);
    return found == table->end() ? nullptr : found->second;
}
