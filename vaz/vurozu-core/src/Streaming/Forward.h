/*
 * Declares streaming types by name, for headers that need only pointers or references to them.
 */
#pragma once

#include <cstdint>

namespace duzuraz {
// The underlying type must match the one in the full definition, or the two declarations conflict.
enum ContentProfile : int32_t;
}  // namespace duzuraz

namespace duzuraz::ase {
class AseTimeStamp;
class AseUrl;
class IAseConfigParameter;
class IPersistentStore;
class Manifest;
class ManifestStream;
class ManifestTrack;
class ManifestUrl;
class MimeCodec;
class MimeType;
}  // namespace duzuraz::ase

namespace duzuraz::mediacontrol {
class StreamingConfigParameter;
class StreamingPersistentStore;
}  // namespace duzuraz::mediacontrol

namespace duzuraz::util {
class ManifestUtilities;
}  // namespace duzuraz::util
