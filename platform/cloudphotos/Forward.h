#pragma once

namespace pf {
class CloudAssetCollection;
class CloudStreamAsset;
class CloudStreamDaemon;
class CloudStreamDaemonDelegate;
class CloudStreamDeleterPlugin;
class CloudStreamPlatform;
class CloudStreamSubscriber;
class CloudStreamSubscriberPlugin;
}  // namespace pf
