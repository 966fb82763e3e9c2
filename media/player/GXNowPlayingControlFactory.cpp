/*
 * Picks a control by the runtime type of the requester and wires the row and the poster to one
 * shared action. That action looks up the active audio player when the user selects, not when the
 * control is built, so a control that outlives a track or player change still opens what is
 * playing then. The datum may yield no media asset, and the poster and the preview are built to
 * cope with that.
 */
#include "media/player/GXNowPlayingControlFactory.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/services/KRXImage.h"
#include "platform/graphics/PFLayer.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXControlFactoryHelpers.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMetadataPreviewControl.h"

namespace {

constexpr double kReflectionAmount = 0.1;
constexpr double kReflectionBaseline = 0.073;
constexpr double kTitleWidthScale = 1.2;
constexpr double kTitleVerticalOffset = 0.04;

pf::Ref<GXInvocationSelectionHandler> nowPlayingHandler() {
    return GXInvocationSelectionHandler::handlerWithInvocation([](GXControl&) {
        GXNowPlayingControlFactory::nowPlayingSelected();
        return true;
    });
}

void setShelfLook(GXPosterControl& poster) {
    poster.setReflectionAmount(kReflectionAmount);
    poster.setReflectionBaseline(kReflectionBaseline);
    poster.setTitleWidthScale(kTitleWidthScale);
}

pf::Ref<GXControl> nowPlayingPoster(const pf::Value& datum, const pf::IRef<GXMediaAsset>& item) {
    pf::Ref<GXMediaType> type = item ? item->mediaType() : nullptr;
    // A true value implies that the item exists, which is why the radio branches below read it
    // without another null check.
    bool radio = type && type->isKindOfMediaType(GXMediaType::radioStation().get());
    std::optional<std::string> title = item ? item->title() : std::nullopt;
    if (radio) {
        std::optional<std::string> artist = item->artist();
        // A station shows its artist when there is one and falls back to its own title: artist
        // "Band" replaces title "Station", while a missing or empty artist leaves "Station".
        if (artist && !artist->empty()) title = artist;
    }
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, title ? &*title : nullptr);
    poster->setImageProxy(item ? item->imageProxy() : nullptr);
    // Only the non-radio poster gets a default picture, chosen by media type at the small size;
    // the type passed is null when the datum gave no item.
    if (radio) poster->setImageSize(GXImageSizeSmall);
    else poster->setDefaultImage(GXMediaType::defaultImageForMediaTypeForImageSize(type.get(), GXImageSizeSmall));
    poster->setCropAspectRatio(1.0f);
    poster->setAlwaysShowTitles(true);
    poster->setPosterBorderWidth(0);
    setShelfLook(*poster);
    poster->setTitleVerticalOffset(kTitleVerticalOffset);
    poster->setSelectionHandler(nowPlayingHandler());
    poster->setObject(datum);
    // The shelf's own pass over its posters; the marker tells the shelf which one is playing.
    setShelfLook(*poster);
    poster->layer()->setValueForKey(pf::Value("now-playing"), "nowPlayingKey");
    return poster;
}

}  // namespace

pf::Ref<GXNowPlayingControlFactory> GXNowPlayingControlFactory::factory() {
    return pf::make<GXNowPlayingControlFactory>();
}

pf::Ref<GXControl> GXNowPlayingControlFactory::controlForData(const pf::Value& datum, GXControl*,
                                                              GXControl* requester) {
    pf::IRef<GXMediaAsset> item = mediaAssetOfDatum(datum);
    // A null requester fails both casts and so ends up with the metadata preview.
    if (dynamic_cast<GXListControl*>(requester)) {
        auto row = GXMenuItem::control();
        row->setText(GXLocalizedString("MusicNowPlayingMenuItem"));
        row->setSelectionHandler(nowPlayingHandler());
        return row;
    }
    if (dynamic_cast<GXMediaShelfView*>(requester)) return nowPlayingPoster(datum, item);
    auto preview = pf::make<GXMetadataPreviewControl>();
    // With no item the preview is handed an empty reference instead of being left without a call.
    preview->setAsset(item ? item.object() : pf::Ref<pf::Object>());
    return preview;
}

void GXNowPlayingControlFactory::nowPlayingSelected() {
    GXSoundHandler::playSound(1);
    auto manager = GXMediaPlayerManager::sharedInstance();
    // The sound has already played by now; if playback ended in the meantime there is no player
    // and nothing is presented.
    if (auto player = manager->activeAudioPlayer()) manager->presentPlayer(player);
}
