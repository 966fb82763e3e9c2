#pragma once

#include "platform/base/Object.h"

#include <functional>

// The background audio of one markup application, shared by all its documents. This is the
// seam the documents talk to; the media item of markup applications supplies the player
// (setMaker) that actually plays. Without one, nothing plays. Main thread.
class KRXAppBackgroundPlayer : public pf::Object {
public:
    using Maker = std::function<pf::Ref<KRXAppBackgroundPlayer>()>;
    // A new player from the installed maker, else one that plays nothing.
    static pf::Ref<KRXAppBackgroundPlayer> player();
    static void setMaker(Maker maker);

    // An audio element plays (or goes on, when it is the one playing); none stops;
    // KRXAppNullAudio() changes nothing.
    virtual void playItem(const pf::Ref<pf::Object>& item) { (void)item; }
    // A deferred stop: a new item in the same run-loop turn cancels it.
    virtual void stop() {}

protected:
    ~KRXAppBackgroundPlayer() override = default;
};
