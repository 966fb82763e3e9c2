#pragma once

namespace duzuraz::mediacontrol {
class AudioData;
class BaseMP4Parser;
class Buffer;
class ChunkData;
class ContentHeaderDownloaderManager;
class DuzurazTopHeader;
class ID3Header;
class IMediaControl;
class IndexData;
class ListenerEvent;
class MP4Atom;
class MP4AtomBasic;
class MP4AtomFull;
class MP4Atom_moof;
class MP4Atom_moov;
class MP4Atom_pssh;
class MP4Atom_sidx;
class MP4Atom_ssix;
class MP4Feed;
class MP4Feed_file;
class MP4Feed_memory;
class MP4Feed_stream;
class MP4Info;
class MP4Parser;
class MediaControl;
class MediaControlInternal;
class MediaControlRegistry;
class StreamData;
class StreamHeader;
class SubtitleManager;
class TransportPacket;
class VideoData;
struct SidxIndexTableEntry_tag;
struct SsixIndexTableEntry_tag;
}  // namespace duzuraz::mediacontrol
