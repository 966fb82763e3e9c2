#pragma once

namespace duzuraz::mediacontrol {
class ContentHeaderDownloaderManager;
class IMediaControl;
class MediaControl;
class MediaControlInternal;
class MediaControlRegistry;
}  // namespace duzuraz::mediacontrol
