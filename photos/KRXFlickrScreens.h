#pragma once

#include "photos/GXPhotoBrowserController.h"

#include <cstdint>
#include <optional>
#include <string>

class GXController;
class GXControllerStack;
class GXEvent;
class GXIconPreviewController;
class GXMenuController;
class GXMenuItem;
class GXProvider;
class GXSelectionHandler;
class KRXImage;
class KRXInternetPhotosAccount;
namespace pf {
class Notification;
}

// What the photo-sharing channel's three screens share: their modes, the blocks they pass on,
// the channel's pictures and the photo browsers they open.
namespace flickrscreens {

// 0 browses; 1 chooses a collection for the screen saver; 2 chooses one photo.
inline constexpr int32_t kModeBrowse = 0;
inline constexpr int32_t kModeScreenSaverChooser = 1;
inline constexpr int32_t kModePhotoChooser = 2;

inline constexpr const char* kRootLabel = "KRXFlickrMainMenuControllerLabel";
inline constexpr const char* kCollectionLabel = "KRXFlickrCollectionControllerLabel";
inline constexpr const char* kContactsLabel = "KRXFlickrContactsControllerLabel";

using CollectionBlock = GXPhotoBrowserController::CollectionBlock;
using PhotoBlock = GXPhotoBrowserController::PhotoBlock;

// The list title of the chooser modes; none when browsing.
std::optional<std::string> chooserTitleForMode(int32_t mode);
// In the chooser modes Play (actions 10 and 16) only plays the limit sound.
bool consumesPlayInChooserMode(int32_t mode, GXEvent& event);

pf::Ref<KRXImage> logoImage();
// The channel's logo as the preview of the screens' own rows.
pf::Ref<GXIconPreviewController> logoPreview();
// A row of the screen's own with a handler made of a block.
pf::Ref<GXMenuItem> menuRow(const std::string& text, bool menuArrow, std::function<bool(GXControl&)> handler);
// The handler that rows of the provider's factory call.
void setSelectionHandlerOfProvider(const pf::IRef<GXProvider>& provider, pf::IRef<GXSelectionHandler> handler);

// A browser over the photos of a photo-sharing collection: in the photo chooser it hands the
// chosen photo (and a chosen collection) to the blocks, when browsing its header offers the
// slideshow and the screen-saver buttons. None without a provider for the collection.
pf::Ref<GXPhotoBrowserController> browserForCollection(const pf::Ref<GXPhotoMediaCollection>& collection, int32_t mode,
                                                       const CollectionBlock& screenSaverSelection,
                                                       const PhotoBlock& photoSelection);
// The channel's root on the stack, nearest the top; none when the screens were opened without it.
pf::Ref<GXController> rootOnStack(GXControllerStack* stack);
// An object as a provider. A collection's photo provider is a provider twice over (as itself and
// as a photo provider), so it is reached through the photo provider.
pf::IRef<GXProvider> providerOfObject(const pf::Ref<pf::Object>& object);
// Menu screens drop every observation of their own when they go off screen, so the screens
// observe through tokens, which live until stopObserving or the screen's end.
pf::Ref<pf::Object> observe(const char* name, const pf::Object* sender, std::function<void(pf::Notification*)> block);
void stopObserving(pf::Ref<pf::Object>& token);
// A block calling the screen's method while the screen lives (held weakly: rows and observations
// outlive nothing they call).
template <class Screen, class Argument, class Result>
std::function<Result(Argument*)> weakly(Screen* screen, Result (Screen::*method)(Argument*)) {
    pf::Weak<Screen> weak(screen);
    return [weak, method](Argument* argument) -> Result {
        pf::Ref<Screen> self = weak.strongRef();
        if (!self) return Result();
        return ((*self).*method)(argument);
    };
}
template <class Screen> std::function<bool(GXControl&)> weakly(Screen* screen, bool (Screen::*method)(GXControl&)) {
    pf::Weak<Screen> weak(screen);
    return [weak, method](GXControl& control) {
        pf::Ref<Screen> self = weak.strongRef();
        return self && ((*self).*method)(control);
    };
}

// The screen's own rows, then the provider's under a divider (its rows calling `selected`), with a
// spinner until the provider has rows; the returned token delivers the provider's data-set notices
// to `changed`.
pf::Ref<pf::Object> showRowsThenProvider(GXMenuController& screen, const pf::IRef<GXProvider>& rows,
                                         const pf::IRef<GXProvider>& provider, const std::optional<std::string>& divider,
                                         std::function<bool(GXControl&)> selected,
                                         std::function<void(pf::Notification*)> changed);
// The list makes its rows at its first activation, after the push chose the default row: the
// default is chosen again then, unless the list brought back a selection saved for it.
void selectDefaultRowOnFirstShow(GXMenuController& screen, bool& shown);
// The account a row stands for.
pf::Ref<KRXInternetPhotosAccount> accountOfRow(GXControl& row);

}  // namespace flickrscreens
