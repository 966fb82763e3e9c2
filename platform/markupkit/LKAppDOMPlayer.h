#pragma once

#include "platform/base/Object.h"

#include <mutex>

class LKAppDOMPlayer;
class LKMediaElement;
class LKPlaylistElement;

// The shell's screen that plays a playlist: tells the script which media element plays.
class LKAppPlayerDelegate {
public:
    virtual ~LKAppPlayerDelegate() = default;
    virtual pf::Ref<LKMediaElement> currentAVMediaElementForPlayer(LKAppDOMPlayer* player) = 0;
};

// A playlist's player as the script sees it. Main thread, except that the script's reads come
// through the app context's synchronous delegate call.
class LKAppDOMPlayer : public pf::Object {
public:
    explicit LKAppDOMPlayer(const pf::Ref<LKPlaylistElement>& playlist);

    void setDelegate(const pf::IWeak<LKAppPlayerDelegate>& delegate);
    pf::IRef<LKAppPlayerDelegate> delegate() const;
    pf::Ref<LKPlaylistElement> playlist() const;
    // The delegate's answer; null without a delegate.
    pf::Ref<LKMediaElement> currentMediaItem();

private:
    pf::Weak<pf::Object> _playlist;
    mutable std::mutex _lock;
    pf::IWeak<LKAppPlayerDelegate> _delegate;
};
