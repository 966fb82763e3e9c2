#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KRXDataLibrary;

namespace shtest {

// A synthetic cloud library for DAAP clients: `tracks` songs named "Song 001" … (every seventh
// "Blue Song …"), by tracks/10 artists ("Artist 01" …) on tracks/6 albums ("Album 01" …), and
// three playlists. Every fiftieth track (the first among them) names artwork "art-001" …, which
// the test puts into the image cache when it wants it found. What it wrote is kept, in library order, for the tests to compare with.
struct DAAPLibraryFixture {
    struct Track {
        int64_t id;
        std::string title, artist, album;
        int32_t durationMilliseconds, trackNumber;
        std::string artworkID;  // empty: none
    };
    struct Playlist {
        std::string name;
        size_t entries;
    };
    std::vector<Track> tracks;
    std::vector<Playlist> playlists;

    static DAAPLibraryFixture fill(KRXDataLibrary& library, int tracks);
};

}  // namespace shtest
