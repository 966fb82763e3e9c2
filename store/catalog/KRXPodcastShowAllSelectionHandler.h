#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

class GXControl;

// Posted (object: the handler) when a podcast page's show-all row is selected; the page then
// shows every episode or only the unplayed ones.
inline constexpr const char* KRXPodcastPageShowHiddenChangedNotification = "KRXPodcastPageShowHiddenChangedNotification";
// In its user information: whether only unplayed episodes show now (a number, 0 or 1)...
inline constexpr const char* KRXPodcastPageShowHiddenStateKey = "KRXPodcastPageShowHiddenStateKey";
// ...and the podcast's favourite.
inline constexpr const char* KRXPodcastFavoriteKey = "KRXPodcastFavoriteKey";

// Select on the show-all/show-unplayed row of a podcast page: flips between the two and says in
// the row's text what the next Select does. One handler per row; main thread.
class KRXPodcastShowAllSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    // False, and nothing done, unless the control is a menu item whose object is a podcast favourite.
    bool handleSelectionForControl(GXControl& control) override;
    bool showUnplayedEpisodes() const { return _showUnplayedEpisodes; }

private:
    ~KRXPodcastShowAllSelectionHandler() override = default;
    bool _showUnplayedEpisodes = false;
};
