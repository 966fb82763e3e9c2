#pragma once

#include "channels/script/KRXFeedMerchant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KRXDataClient;

// The runtime of the built-in channels, which bring their own root screens: each owner registers
// the maker of its screen under the channel's identifier at start-up.
class KRXNativeMerchant : public KRXFeedMerchant {
public:
    // The client type of the internet radio's data client on the box's own data server.
    static constexpr uint32_t kInternetRadioClientType = 8;

    static const std::vector<std::string>& nativeMerchantIdentifiers();

    using RootControllerMaker = std::function<pf::Ref<GXController>()>;
    static void registerRootControllerMaker(const std::string& identifier, RootControllerMaker maker);
    // The screen on which a built-in channel offers its photos to the screen saver.
    static void registerScreensaverPhotosControllerMaker(const std::string& identifier, RootControllerMaker maker);

    // The internet radio's screen, installed by the radio: whether a controller is exactly that
    // screen (not a kind of it), and making one over the radio's data client.
    struct RadioScreens {
        std::function<bool(const GXController& controller)> isRadioScreen;
        std::function<pf::Ref<GXController>(const pf::Ref<KRXDataClient>& client, uint32_t clientType)> make;
    };
    static void setRadioScreens(RadioScreens screens);
    static void unregisterAllScreensForTesting();

    using KRXFeedMerchant::KRXFeedMerchant;

    // The screen registered for the identifier; adding sites only while that setting is on; the
    // radio's own rule for its channel; none for any other identifier.
    pf::Ref<GXController> rootController() override;
    // The registered maker's screen; without one what every channel answers.
    pf::Ref<GXController> controllerForScreensaverPhotosSelection() override;
    // The radio screen on top of the application's stack when there is one; else a new one over
    // the radio's data client; else the network-availability alert.
    pf::Ref<GXController> _radioViewController();
    // What every merchant describes, and the top shelf and row place its bag names: a built-in
    // channel's top shelf is a class of the box's own, as the store's channels' are, and the main
    // menu shows a shelf only for an entry of its row, so the bag that names a shelf may also put
    // the channel in the row.
    pf::Value appDefinitions() override;

protected:
    ~KRXNativeMerchant() override = default;
};
