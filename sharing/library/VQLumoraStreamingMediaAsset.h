#pragma once

#include "media/model/GXStreamingMediaAsset.h"

// The class of every streaming asset made from a library item once the shell installed it
// (install()): ratings from the media core's rating tables, the explicit flag, trick-play URL,
// service identifier, the store merchant and the sign-in needed before playing, all read from the
// item.
class VQLumoraStreamingMediaAsset final : public GXStreamingMediaAsset {
public:
    explicit VQLumoraStreamingMediaAsset(pf::Ref<KRXDataItem> item);

    static void install();

    // 0 for an item without a content-rating string.
    int32_t parentalControlRatingSystemID() const override;
    int32_t parentalControlRatingRank() const override;
    pf::Value rating() const override;
    bool isExplicit() const override;
    std::optional<std::string> trickPlayURL() const override;
    std::optional<std::string> serviceID() const override;
    pf::IRef<GXMerchantInterface> merchant() const override;
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

private:
    ~VQLumoraStreamingMediaAsset() override;

    struct ParsedRating {
        int32_t systemID = 0;
        int32_t rank = 0;
        pf::Value label;
    };
    // Null without a content-rating string.
    std::optional<ParsedRating> parsedRating() const;
};
