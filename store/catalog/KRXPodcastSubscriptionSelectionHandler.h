#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

class GXControl;
class KRXFavorite;

// Select on a store page's podcast row: subscribes to the row's podcast, or unsubscribes when it
// is subscribed, once a store account is signed in (asking for the sign-in first when none is),
// and then says in the row's text what the next Select will do. One handler per row.
class KRXPodcastSubscriptionSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    KRXPodcastSubscriptionSelectionHandler() = default;

    pf::Ref<GXControl> selectionRequester() const { return _requester.strongRef(); }
    void setSelectionRequester(GXControl* requester);

    // False, and nothing done, unless the control's object is a favourite.
    bool handleSelectionForControl(GXControl& control) override;
    // The row's text for a favourite that is subscribed or not.
    static void refreshText(GXControl& row, const KRXFavorite& favorite);

private:
    ~KRXPodcastSubscriptionSelectionHandler() override;
    void toggle(GXControl& control, KRXFavorite& favorite);
    void stopWaitingForSignIn();

    pf::Weak<GXControl> _requester;
    pf::Ref<pf::Object> _signInObserver;
};
