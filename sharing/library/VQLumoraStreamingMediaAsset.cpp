#include "sharing/library/VQLumoraStreamingMediaAsset.h"

#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "media/model/GXMediaUtilities.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "merchants/GXMerchant.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "sharing/library/StringLumoraAdditions.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

constexpr uint32_t kInternetRadioClientType = 8;
constexpr uint32_t kRadioServiceClientType = 64;

std::string utf8FromUnits(const std::u16string& units) {
    std::string text;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < units.size() && units[i + 1] >= 0xdc00 && units[i + 1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (units[++i] - 0xdc00);
        pf::appendUTF8(text, c);
    }
    return text;
}

}  // namespace

VQLumoraStreamingMediaAsset::VQLumoraStreamingMediaAsset(pf::Ref<KRXDataItem> item)
    : GXStreamingMediaAsset(std::move(item)) {}

VQLumoraStreamingMediaAsset::~VQLumoraStreamingMediaAsset() = default;

void VQLumoraStreamingMediaAsset::install() {
    GXStreamingMediaAsset::setImplementationClass(GXStreamingMediaAsset::implementationClass<VQLumoraStreamingMediaAsset>());
}

std::optional<VQLumoraStreamingMediaAsset::ParsedRating> VQLumoraStreamingMediaAsset::parsedRating() const {
    pf::Ref<KRXDataItem> item = mediaItemRef();
    pf::Value text = item ? item->valueForProperty(kKRXDataPropertyExtendedContentRating) : pf::Value();
    if (!text.isString()) return std::nullopt;
    // The media core keeps 255 units of a string.
    std::string cut = utf8FromUnits(lumoraUnits(text.stringValue()));
    ParsedRating parsed;
    int32_t kind = 0;
    LMRatingsParseRating(cut.c_str(), &parsed.systemID, &kind, &parsed.rank, &parsed.label);
    return parsed;
}

int32_t VQLumoraStreamingMediaAsset::parentalControlRatingSystemID() const {
    std::optional<ParsedRating> parsed = parsedRating();
    return parsed ? parsed->systemID : 0;
}

int32_t VQLumoraStreamingMediaAsset::parentalControlRatingRank() const {
    std::optional<ParsedRating> parsed = parsedRating();
    return parsed ? parsed->rank : 0;
}

pf::Value VQLumoraStreamingMediaAsset::rating() const {
    if (std::optional<ParsedRating> parsed = parsedRating()) {
        if (parsed->label.isString() && !parsed->label.stringValue().empty()) return parsed->label;
        return {};
    }
    pf::Ref<KRXDataItem> item = mediaItemRef();
    if (item && item->valueForProperty(kKRXDataPropertyContentRating).intValue() == 1)
        return GXLocalizedString("RatingExplicit");
    return {};
}

bool VQLumoraStreamingMediaAsset::isExplicit() const {
    pf::Value label = rating();
    return label.isString() && label.stringValue() == GXLocalizedString("RatingExplicit");
}

std::optional<std::string> VQLumoraStreamingMediaAsset::trickPlayURL() const {
    pf::Ref<KRXDataItem> item = mediaItemRef();
    pf::Value url = item ? item->valueForProperty(kKRXDataPropertyTrickPlayURL) : pf::Value();
    if (!url.isString()) return std::nullopt;
    return url.stringValue();
}

std::optional<std::string> VQLumoraStreamingMediaAsset::serviceID() const {
    pf::Ref<KRXDataItem> item = mediaItemRef();
    if (item) {
        pf::Ref<KRXDataClient> client = item->dataClient();
        uint32_t clientType = client ? client->clientType() : item->clientType();
        if (clientType == kInternetRadioClientType) return std::string("com.zelto.vimmera.provider.radio");
        if (clientType == kRadioServiceClientType) return std::string("com.zelto.vimmera.provider.quenby");
        if (item->valueForProperty(kKRXDataPropertyIsPR).boolValue())
            return std::string("com.zelto.videos.movies.rental.alpha");
    }
    return GXStreamingMediaAsset::serviceID();
}

pf::IRef<GXMerchantInterface> VQLumoraStreamingMediaAsset::merchant() const { return GXMerchant::lmrs(); }

pf::IRef<GXAuthenticatorInterface> VQLumoraStreamingMediaAsset::secureResourceAuthenticator() {
    pf::Ref<KRXDataItem> item = mediaItemRef();
    if (!item) return GXStreamingMediaAsset::secureResourceAuthenticator();
    if (GXMediaUtilities::isGlenvar2MediaItem(item.get())) return nullptr;
    if (GXMediaUtilities::isTovrinMediaItem(item.get()) || GXMediaUtilities::isStoreRental(*this)) {
        pf::Ref<GXAccountType> store = GXAccountType::lumora();
        auto* manager = GXAuthenticationManagerInterface::managerForAccountType(store.get());
        return manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
    }
    return GXStreamingMediaAsset::secureResourceAuthenticator();
}
