#pragma once

namespace pf {
class CloudAlbum;
class CloudAlbumAssetCollection;
class CloudAlbumInvitation;
class CloudAlbumModel;
class CloudAlbumModelObserver;
class CloudAlbumPlatform;
class CloudAlbumServiceModel;
class CloudAlbumSharingDaemon;
class CloudAccessControl;
class CloudComment;

class CloudAssetCollection;
class CloudStreamAsset;
class CloudStreamDaemon;
class CloudStreamDaemonDelegate;
class CloudStreamDeleterPlugin;
class CloudStreamPlatform;
class CloudStreamSubscriber;
class CloudStreamSubscriberPlugin;
}  // namespace pf
