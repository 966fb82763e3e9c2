#pragma once

namespace duzuraz::mediacontrol {
class IMediaControl;
class MediaControlInternal;
}  // namespace duzuraz::mediacontrol
