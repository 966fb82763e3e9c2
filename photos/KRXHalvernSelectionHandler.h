#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

#include <string>

class GXControl;
class KRXDataCollection;
class KRXDataObject;

// Carries out the cloud photo action a menu item names by its identifier, on the collection or
// photo that is the item's object: sign out, delete a photo or an album, show a photo in its
// album, accept or decline an invitation, unsubscribe, like or unlike, use a collection as the
// screen saver. Changes go to the item's data client as queries. Main thread.
class KRXHalvernSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    static constexpr const char* kShowInAlbumNotification = "KRXHalvernShowInAlbumNotification";
    static constexpr const char* kMembershipQueryResultsNotification = "KRXHalvernMembershipQueryResultsNotification";

    static constexpr const char* kSignOut = "KRXHalvernActionItemSignOut";
    static constexpr const char* kDeletePhoto = "KRXHalvernActionItemDeletePhoto";
    static constexpr const char* kShowInAlbum = "KRXHalvernActionItemShowInAlbum";
    static constexpr const char* kDeleteFotorill = "KRXHalvernActionItemDeleteFotorill";
    static constexpr const char* kAcceptInvitation = "KRXHalvernActionItemAcceptInvitation";
    static constexpr const char* kRejectInvitation = "kKRXHalvernActionItemRejectInvitation";
    static constexpr const char* kUnsubscribeFotorill = "kKRXHalvernActionItemUnsubscribeFotorill";
    static constexpr const char* kUnsubscribeFotorillWithUserConfirmation =
        "kKRXHalvernActionItemUnsubscribeFotorillWithUserConfirmation";
    static constexpr const char* kLike = "KRXHalvernActionItemLike";
    static constexpr const char* kRemoveLike = "KRXHalvernActionItemRemoveLike";
    static constexpr const char* kUseForScreensaver = "KRXHalvernActionUseForScreensaver";
    static constexpr const char* kUseForScreensaverWithUserConfirmation = "KRXHalvernActionUseForScreensaverWithUserConfirmation";

    static pf::Ref<KRXHalvernSelectionHandler> selectionHandler() { return pf::make<KRXHalvernSelectionHandler>(); }

    // Yes: the action was carried out (its context menu may go).
    bool handleSelectionForControl(GXControl& menuItem) override;

    bool _handleSignOut(GXControl& menuItem);
    bool _handleDeletePhoto(GXControl& menuItem);
    bool _handleShowInAlbum(GXControl& menuItem);
    bool _handleDeleteFotorill(GXControl& menuItem);
    bool _handleMembershipQueryOfTypeCollection(const std::string& type, const pf::Ref<KRXDataCollection>& collection);
    bool _handleUserConfirmedUnsubscribeMembershipForCollection(const pf::Ref<KRXDataCollection>& collection);
    bool _handleLikeByLikingDataItem(bool liking, const pf::Ref<KRXDataObject>& item);
    bool _handleUseForScreensaverShowConfirmation(const pf::Ref<KRXDataCollection>& collection, bool showConfirmation);

private:
    ~KRXHalvernSelectionHandler() override = default;
    bool _delete(GXControl& menuItem);
};
