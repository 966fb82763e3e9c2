/*
 * Turns Select on a podcast row into a subscription change, made at once when a store account is
 * active and otherwise put off until the sign-in it starts reports activity. The waiting is held
 * in one observer, which is removed when the activity comes, when another Select starts a sign-in,
 * or when the handler goes away. Row texts are refreshed after the change, from the favourite's
 * own state.
 */
#include "store/catalog/KRXPodcastSubscriptionSelectionHandler.h"

#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMenuItem.h"

KRXPodcastSubscriptionSelectionHandler::~KRXPodcastSubscriptionSelectionHandler() { stopWaitingForSignIn(); }

void KRXPodcastSubscriptionSelectionHandler::setSelectionRequester(GXControl* requester) {
    _requester = pf::Weak<GXControl>(requester);
}

void KRXPodcastSubscriptionSelectionHandler::refreshText(GXControl& row, const KRXFavorite& favorite) {
    // A control that is not a menu item keeps its text.
    if (auto* item = dynamic_cast<GXMenuItem*>(&row))
        item->setText(GXLocalizedString(favorite.isSaved() ? "PodcastUnsubscribe" : "PodcastSubscribe"));
}

void KRXPodcastSubscriptionSelectionHandler::stopWaitingForSignIn() {
    if (!_signInObserver) return;
    pf::NotificationCenter::defaultCenter()->removeObserver(_signInObserver.get());
    _signInObserver = nullptr;
}

void KRXPodcastSubscriptionSelectionHandler::toggle(GXControl& control, KRXFavorite& favorite) {
    // Removing a favourite may drop the last other reference to it, and its state is still read
    // below.
    pf::Ref<KRXFavorite> protectedFavorite(&favorite);
    if (favorite.isSaved())
        favorite.remove();
    else
        favorite.save();
    refreshText(control, favorite);
    // The requester may be a different control showing the same podcast, so its text follows too;
    // the weak reference gives null once it is gone.
    if (auto requester = _requester.strongRef(); requester && requester.get() != &control) refreshText(*requester, favorite);
}

bool KRXPodcastSubscriptionSelectionHandler::handleSelectionForControl(GXControl& control) {
    auto favorite = control.object().objectValueAs<KRXFavorite>();
    if (!favorite) return false;
    GXSoundHandler::playSound(1);
    if (QVAccountStore::defaultStore()->activeAccount()) {
        toggle(control, *favorite);
        return true;
    }
    auto manager = GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get());
    pf::IRef<GXAuthenticatorInterface> authenticator = manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
    // Without an authenticator there is no sign-in to wait for, so no observer is added.
    if (!authenticator) return false;
    // One answer per Select: the next account activity decides, and a sign-in that was cancelled
    // or failed leaves the subscription as it was.
    stopWaitingForSignIn();
    // The handler and the row are held weakly, so a sign-in left open does not keep them alive.
    // The favourite is held strongly and lasts as long as the block.
    pf::Weak<KRXPodcastSubscriptionSelectionHandler> weak(this);
    pf::Weak<GXControl> row(&control);
    _signInObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kGXAuthenticationManagerAccountActivityNotification, manager.get(), nullptr, [weak, row, favorite](pf::Notification*) {
            auto self = weak.strongRef();
            if (!self) return;
            self->stopWaitingForSignIn();
            auto control = row.strongRef();
            // The account store is asked rather than the notification, because activity alone does
            // not mean that somebody is signed in. If the row is gone, nothing is toggled.
            if (control && QVAccountStore::defaultStore()->activeAccount()) self->toggle(*control, *favorite);
        });
    // Started after the observer is in place, so that activity posted during this call is not
    // missed.
    authenticator->authenticate();
    return true;
}
