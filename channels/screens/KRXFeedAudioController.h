#pragma once

#include "channels/screens/KRXFeedController.h"

// The screen of an "audioPlayer" page: it hands the page's audio items to the media player as
// one track list and leaves the stack once the player covers it. Pushed while a player is being
// presented, it leaves at once and presents nothing. Main thread.
class KRXFeedAudioController final : public KRXFeedController {
public:
    explicit KRXFeedAudioController(const pf::Ref<KRXFeedRootElement>& element);

    void wasPushed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    ~KRXFeedAudioController() override;

private:
    void removeFromStack();
    bool _leaving = false;
};
