#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class KRXDataLibrary;

// A music library laid down as a JSON document, for a box root whose cloud library is a local
// stand-in. The document is an object with "tracks" and, optionally, "playlists":
//   track: "id" (positive integer, unique), "name" (string), "kind" ("song", "music-video" or
//          "audiobook"; song when absent), "url" (absolute http or https URL of the media), and
//          optionally "artist", "album", "albumArtist", "genre", "composer" (strings), "artistID",
//          "albumID", "track" (positive integers), "seconds" (positive number), "compilation"
//          (boolean), "dateAdded" (ISO 8601 date and time). An empty artist is a song without one.
//   playlist: "id" (positive integer, unique among playlists), "name" (string), and either
//          "tracks" (IDs of tracks) or "folder": true; "parent" names the folder it lies in.
// Its playlists and folders are the library's music playlists, each counting its tracks.
// A document is taken whole or not at all, and its IDs must be free in the library.
namespace KRXMusicLibraryContent {

// At most this many bytes are read from a file.
inline constexpr size_t kMaxDocumentBytes = 4 * 1024 * 1024;

struct Outcome {
    bool loaded = false;
    size_t tracks = 0;
    size_t playlists = 0;
    // What was wrong, for the log; empty when loaded.
    std::string fault;
};

// Adds the document's tracks and playlists to the library; on any fault adds nothing.
Outcome addDocumentToLibrary(std::string_view document, KRXDataLibrary& library);
// The same for a regular file (no link followed) of at most kMaxDocumentBytes.
Outcome addFileToLibrary(const std::string& path, KRXDataLibrary& library);

// Merrow mixes for a library that has no cloud service to make them: one per genre of at least
// kMixSongs songs, the largest genres first and at most kMostMixes, each named after its genre
// with " Mix", holding the genre's songs and based on their first three artists. Answers how
// many were added.
inline constexpr size_t kMixSongs = 4;
inline constexpr size_t kMostMixes = 6;
size_t addMerrowMixes(KRXDataLibrary& library);

}  // namespace KRXMusicLibraryContent
