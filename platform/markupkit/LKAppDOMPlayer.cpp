/*
 * Answers which media element is playing by asking a delegate; the playlist and the delegate are
 * held weakly, so either may be gone.
 */
#include "platform/markupkit/LKAppDOMPlayer.h"

#include "platform/markupkit/LKElementClasses.h"

LKAppDOMPlayer::LKAppDOMPlayer(const pf::Ref<LKPlaylistElement>& playlist) : _playlist(pf::Ref<pf::Object>(playlist)) {}

void LKAppDOMPlayer::setDelegate(const pf::IWeak<LKAppPlayerDelegate>& delegate) {
    std::lock_guard lock(_lock);
    _delegate = delegate;
}

pf::IRef<LKAppPlayerDelegate> LKAppDOMPlayer::delegate() const {
    std::lock_guard lock(_lock);
    return _delegate.strongRef();
}

pf::Ref<LKPlaylistElement> LKAppDOMPlayer::playlist() const {
    return pf::dynamicCast<LKPlaylistElement>(_playlist.strongRef());
}

pf::Ref<LKMediaElement> LKAppDOMPlayer::currentMediaItem() {
    // Keeps the player alive while the delegate runs. The lock is free again by then, so the
    // delegate may call setDelegate.
    pf::Ref<LKAppDOMPlayer> self(this);
    auto delegate = this->delegate();
    return delegate ? delegate->currentAVMediaElementForPlayer(this) : nullptr;
}
