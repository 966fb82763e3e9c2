/*
 * Handles Select on a podcast page's row by flipping a flag, changing the row's text and posting
 * the new state for the page to act on. The flag lives in the handler, which is also the
 * notification's object, so a listener can tell one handler's changes from another's.
 */
#include "store/catalog/KRXPodcastShowAllSelectionHandler.h"

#include "platform/foundation/NotificationCenter.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastMetadataBookmarkKey.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

bool KRXPodcastShowAllSelectionHandler::handleSelectionForControl(GXControl& control) {
    auto* row = dynamic_cast<GXMenuItem*>(&control);
    if (!row) return false;
    // Both checks come before the flip, so a refused control leaves the flag as it was.
    pf::Ref<KRXPodcastFavorite> favorite = row->object().objectValueAs<KRXPodcastFavorite>();
    if (!favorite) return false;
    // An observer may let go of the handler while the notification is being posted.
    pf::Ref<KRXPodcastShowAllSelectionHandler> protectedThis(this);
    const bool wasOn = _showUnplayedEpisodes;
    _showUnplayedEpisodes = !wasOn;
    // The row now offers the other choice.
    row->setText(localizedStoreString(wasOn ? "PodcastsShowFeed" : "PodcastsShowUnplayed"));
    // The flag starts false, so the first Select sends 1 and the second 0.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXPodcastPageShowHiddenChangedNotification, this,
        pf::Value::dictionary({{KRXPodcastPageShowHiddenStateKey, int64_t(_showUnplayedEpisodes ? 1 : 0)},
                               {KRXPodcastFavoriteKey, pf::Value(pf::Ref<pf::Object>(favorite))}}));
    return true;
}
