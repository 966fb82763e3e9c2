#pragma once

#include "channels/screens/KRXFeedController.h"

// The screen of a page that only starts a video: once shown it hands the page's video to the
// player and steps aside, so that it never stays behind the player; when the video cannot be
// played it shows why instead. Main thread.
class KRXFeedVideoController final : public KRXFeedController {
public:
    explicit KRXFeedVideoController(const pf::Ref<KRXFeedRootElement>& element);

    void wasPushed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;

protected:
    ~KRXFeedVideoController() override;

private:
    void removeFromStack();

    // Set once the screen has begun to leave its stack: it starts nothing more.
    bool _leaving = false;
};
