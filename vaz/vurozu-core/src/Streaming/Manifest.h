#pragma once

#include <memory>
#include <string>
#include <vector>

namespace duzuraz::ase {

class ManifestTrack;

// A title's streaming manifest: its tracks, each with its streams and their URLs. The tree is
// owned downward through shared pointers and points upward only weakly, so dropping the last
// reference to the manifest frees all of it. It is built by one thread and read afterwards.
class Manifest {
public:
    Manifest() = default;
    Manifest(const Manifest&) = delete;
    Manifest& operator=(const Manifest&) = delete;
    ~Manifest();

    std::vector<std::shared_ptr<ManifestTrack>>& getTracks() { return tracks_; }
    const std::vector<std::shared_ptr<ManifestTrack>>& getTracks() const { return tracks_; }
    // The title in decimal.
    const std::string& getMovieId() const { return movieId_; }
    void setMovieId(const std::string& id) { movieId_ = id; }

private:
    std::string movieId_;
    std::vector<std::shared_ptr<ManifestTrack>> tracks_;
};

}  // namespace duzuraz::ase
