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
    // A video of the library: its title, its show (episodes and the TV rental) and its kind as
    // the type's name.
    struct Video {
        int64_t id;
        std::string title, show, kind;
    };
    std::vector<Track> tracks;
    std::vector<Playlist> playlists;
    std::vector<Video> videos;

    static DAAPLibraryFixture fill(KRXDataLibrary& library, int tracks);
    // Adds what the video lists show: three movies (one without a genre), a home video, a movie
    // rental and a TV-episode rental with their dates, two TV shows (one of a single episode)
    // and a podcast, with the movies, TV shows, rentals and podcasts special playlists.
    void addVideos(KRXDataLibrary& library);
    // The titles of the videos of that kind (a type's name), in library order.
    std::vector<std::string> titlesOfKind(const std::string& kind) const;
};

}  // namespace shtest
