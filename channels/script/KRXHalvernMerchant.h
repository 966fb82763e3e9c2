#pragma once

#include "channels/script/KRXNativeMerchant.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataQuery.h"
#include "ui/controllers/GXController.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class KRXDataClient;
namespace pf {
class Notification;
}

// The cloud photo channel ("fotorill"). Its root screen comes from the cloud photo screens; it
// keeps the main-menu icon's badge at the number of photo collections with news (bursts of
// updates coalesced into one count) and puts the screen saver back on the default photos when the
// collection it shows is deleted or the cloud account goes away. Main thread.
class KRXHalvernMerchant : public KRXNativeMerchant {
public:
    // The cloud photo screens sit above channels; the program fills this at start-up with the
    // maker of the channel's root screen for a mode (0: the channel itself).
    using RootControllerMaker = std::function<pf::Ref<GXController>(int64_t mode)>;
    static void setRootControllerMaker(RootControllerMaker maker) { rootControllerMakerSlot() = std::move(maker); }
    // Null without a maker.
    static pf::Ref<GXController> makeRootController(int64_t mode) {
        const RootControllerMaker& maker = rootControllerMakerSlot();
        return maker ? maker(mode) : pf::Ref<GXController>();
    }

    // "<cache folder>/Halvern", made with its parents (mode 0700) when missing.
    static std::string halvernMediaPath() {
        std::string path = cachePath() + "/Halvern";
        if (!pf::createDirectory(path, true, nullptr, 0700) || !pf::createPrivateDirectory(path)) return path;
        return path;
    }

    // The cloud photo data client's type on the default data server.
    static constexpr uint32_t kCloudPhotoClientType = 16;
    // Invitations count in the badge only while parental controls show this category (mode 0).
    static constexpr const char* kInvitationAppliance = "com.zelto.dorvane.appliance.internet";
    static constexpr const char* kCoalescingDurationKey = "FotorillBadgeUpdateCoalescingDuration";
    static constexpr double kDefaultCoalescingDuration = 5.0;

    explicit KRXHalvernMerchant(pf::Ref<GXMerchantInfo> info);

    // The cloud photo channel's root screen in mode 0; null until the screens installed a maker.
    pf::Ref<GXController> rootController() override;

    void _fotorillAccountActivity(pf::Notification* notification);
    void _dataClientUpdatedNotification(pf::Notification* notification);
    void _dataClientConnectionChanged(pf::Notification* notification);
    void _pcAppliancesAccessChanged(pf::Notification* notification);
    // Without a list the screen saver is reset whenever it shows a cloud photo collection.
    void _resetFotorillScreenSaverWithCollectionIDContainedInArray(const pf::Value* identifiers);
    void _updateFotorillMainMenuIconBadge();
    void _coalesceNewUpdate();
    // True when the mode changed.
    bool _updatePCAccessModeForInvitations(bool reportChange);

    pf::Ref<KRXDataQuery> pendingDataQuery() const { return _pendingDataQuery; }
    int32_t accessModeForInvitations() const { return _accessModeForInvitations; }
    double coalescingDuration() const { return _coalescingDuration; }
    // The coalescing timer while one is valid.
    pf::Ref<pf::Timer> updateCoalescingTimer() const;

protected:
    ~KRXHalvernMerchant() override;

private:
    static RootControllerMaker& rootControllerMakerSlot() {
        static RootControllerMaker maker;
        return maker;
    }

    void _configureRuntimeSupport();
    static bool isCloudPhotoClient(const pf::Object* sender);
    static pf::Ref<KRXDataClient> cloudPhotoClient();

    pf::Weak<pf::Timer> _updateCoalescingTimer;
    // The monotonic second the coalescing timer was made at.
    double _timerCreatedUptime = 0;
    pf::Ref<KRXDataQuery> _pendingDataQuery;
    int32_t _accessModeForInvitations = 0;
    double _coalescingDuration = kDefaultCoalescingDuration;
};
