#include "vaz/app/zud/bridge/CloseThread.h"

#include "vaz/app/zud/bridge/MediaBridge.h"
#include "vaz/vurozu-core/src/Logging/UserTransaction.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

namespace duzuraz::zud {

CloseThread::CloseThread(MediaBridge* bridge, mediacontrol::IMediaControl* engine)
    : Thread("CloseThread"), mBridge(bridge), mEngine(engine) {
    SetDeleteSelf(true);
}

void CloseThread::Run() {
    mEngine->close();
    DURAdiroz::UserTransaction::End();
    // Nothing is open any more: the facade sees the lists and the duration emptied.
    mBridge->propertiesUpdated({MediaBridge::AudioTrackList, MediaBridge::CurrentAudioTrack,
                                MediaBridge::CurrentSubtitleTrack, MediaBridge::Duration,
                                MediaBridge::SubtitleTrackList});
    // The object may be gone once this returns.
    mBridge->closeFinished();
}

}  // namespace duzuraz::zud
