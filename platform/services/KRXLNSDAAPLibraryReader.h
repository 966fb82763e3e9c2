#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class KRXDataLibrary;
class KRXDMAPReader;
namespace pf {
class DispatchQueue;
}

// Reads another computer's shared library over DAAP into an in-memory library: the server's
// info, a session, the first database's items (name, artist, album, time, track, genre, date
// added, media kind, and what the video lists show: show name, season and episode, release
// date, HD, played state, play count, bookmark, descriptions and content ratings) and its
// containers with their items. Each request has a 10-second time-out
// and ends once; every body goes through KRXDMAPReader's limits. A share without a music
// playlist (special kind 6) has its base playlist stand for one over its songs. Logs name the
// host and the path only.
class KRXLNSDAAPLibraryReader final : public pf::Object {
public:
    static constexpr double kRequestTimeout = 10;
    // The item fields asked for.
    static constexpr const char* kItemMeta =
        "dmap.itemid,dmap.itemname,daap.songartist,daap.songalbum,daap.songalbumid,daap.songtime,"
        "daap.songtracknumber,daap.songgenre,daap.songdateadded,com.zelto.lumora.mediakind,"
        "com.zelto.lumora.extended-media-kind,com.zelto.lumora.series-name,com.zelto.lumora.episode-sort,"
        "com.zelto.lumora.season-num,daap.songdatereleased,com.zelto.lumora.is-hd-video,daap.songhasbeenplayed,"
        "daap.songuserplaycount,daap.songbookmark,daap.songdescription,daap.songlongcontentdescription,"
        "daap.songcontentrating,com.zelto.lumora.content-rating,com.zelto.lumora.rental-start,"
        "com.zelto.lumora.rental-duration,com.zelto.lumora.rental-pb-start,com.zelto.lumora.rental-pb-duration";

    KRXLNSDAAPLibraryReader(std::string host, uint16_t port);

    using Completion = std::function<void(pf::Ref<KRXDataLibrary> library, pf::Ref<pf::Error> error)>;
    // Reads on a worker thread; the completion runs once, on `queue`.
    void readLibrary(pf::Ref<pf::DispatchQueue> queue, Completion completion);
    // The same on the calling thread (not the main thread: it waits for the network).
    pf::Ref<KRXDataLibrary> readLibrarySynchronously(pf::Ref<pf::Error>* error);
    // Ends the session, when one was opened, without waiting for the answer.
    void logout();

    const std::string& host() const { return _host; }
    uint16_t port() const { return _port; }

private:
    ~KRXLNSDAAPLibraryReader() override;
    std::optional<pf::Bytes> load(const std::string& path, const std::string& query, int* status,
                                  pf::Ref<pf::Error>* error) const;
    // The body's DMAP whose top element has that code; null with the error otherwise.
    pf::Ref<KRXDMAPReader> fetch(const std::string& path, const std::string& query, const char* code,
                                 pf::Ref<pf::Error>* error);
    std::string sessionQuery() const;

    const std::string _host;
    const uint16_t _port;
    mutable std::mutex _lock;
    std::optional<int64_t> _session;
};
