#pragma once

#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXSecureResource.h"

class KRXBindingAdaptor;
class MusicMainController;

namespace pf {
class Notification;
}

// The way into the cloud music library: it asks for the store account first, connects the cloud
// client, shows the library's progress while it loads, the advertisement or the switch of Lumora
// Match, or the failure, and then puts the music main menu in its own place. It only ever
// replaces itself, and only while it is on its stack. Main thread.
class MusicCloudController final : public GXViewController, public GXSecureResource {
public:
    static constexpr const char* kMusicSyncStatusBinding = "MusicSyncStatusBinding";

    MusicCloudController();

    // The music main menu over the cloud library.
    static pf::Ref<MusicMainController> musicCloudMainController();

    // The account had Lumora Match off when the screen was made: turning it on is the user's
    // choice, asked on the turn-on panel.
    bool shouldAskToTurnOnCloud() const { return _shouldAskToTurnOnCloud; }

    // GXSecureResource: the store sign-in while nobody is signed in.
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;

    void wasPushed() override;
    void wasPopped() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

    void updateBoundMusicSyncStatus();

private:
    ~MusicCloudController() override;

    void _dataClientConnectionHandler(pf::Notification* notification);
    void _handleConnectedStatus();
    void _handleFailedStatus();
    void _showProgress();
    void _stopObservingConnection();
    // Puts the replacement where this screen stands; nothing once it has left its stack.
    void _replaceSelfWith(pf::Ref<GXController> replacement);

    bool _shouldAskToTurnOnCloud = false;
    bool _observingConnection = false;
    bool _mainMenuScheduled = false;
    pf::Ref<KRXBindingAdaptor> _bindings;
};
