#pragma once

#include "platform/base/Object.h"

#include <functional>

class GXControl;
class KRXAppDocumentController;

// What a template screen's backgroundAudio answers to leave the background audio as it plays
// (a bare control has no opinion about it). Compare by identity.
pf::Ref<pf::Object> KRXAppNullAudio();

// What every template screen of a markup application offers the document controller that shows
// it. Main thread.
class KRXAppViewController {
public:
    virtual ~KRXAppViewController() = default;

    // The control shown as the document's view; none for a screen that shows nothing itself.
    virtual pf::Ref<GXControl> view() = 0;
    // The kit's audio element to play while the screen shows, none to stop the background
    // audio, or KRXAppNullAudio() to leave it as it is.
    virtual pf::Ref<pf::Object> backgroundAudio() = 0;
    // Calls the completion once, when the view can be shown; at once when nothing is fetched.
    virtual void loadWithCompletion(std::function<void()> completion) = 0;
    // Held weakly.
    virtual KRXAppDocumentController* parentController() const = 0;
    virtual void setParentController(KRXAppDocumentController* controller) = 0;

    // Optional: a screen that does not care leaves them as they are, which does nothing.
    virtual void viewWasActivated() {}
    virtual void viewWasDeactivated() {}
    virtual void wasBuried() {}
    virtual void wasExhumed() {}
};
