#pragma once

#include "podcasts/favorites/KRXFavorite.h"

class GXMediaAsset;
class KRXDataItem;

// A station of the internet-radio directory. Its item ID is "category-title"; a station whose
// genre is its own name has no category and keeps the formatter's "(null)" in its place, which
// stored lists rely on.
class KRXInternetRadioFavorite final : public KRXFavorite {
public:
    static pf::Ref<KRXInternetRadioFavorite> favoriteFromMediaItem(const pf::Ref<KRXDataItem>& item);
    // Null unless the asset wraps a data-server item.
    static pf::Ref<KRXInternetRadioFavorite> favoriteFromAsset(const pf::IRef<GXMediaAsset>& asset);

    KRXInternetRadioFavorite() = default;
    explicit KRXInternetRadioFavorite(const pf::Value& dictionary);

    void encodeWithDictionary(pf::Value& dictionary) const override;
    std::string className() const override { return "KRXInternetRadioFavorite"; }

    const std::optional<std::string>& category() const { return _category; }
    void setCategory(std::optional<std::string> category) { _category = std::move(category); }
    const std::string& stationID() const { return _stationID; }
    void setStationID(std::string stationID) { _stationID = std::move(stationID); }

    // Whether the audio player holds this station, playing or paused.
    bool isPlayingOrPaused() const;

    void _setItemIdForTitleGenre(const std::string& title, const std::optional<std::string>& genre);
    std::string description() const override;

private:
    ~KRXInternetRadioFavorite() override = default;
    void _initWithMediaItem(const KRXDataItem& item);

    std::optional<std::string> _category;
    std::string _stationID;
};
