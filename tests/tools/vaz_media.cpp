// vaz_media URL CA.pem CDNBASE MOVIEID [SCRIPT]: opens a title for playback through the box's media
// control, as the bridge's media object does, and plays it as the player would report it.
//
// URL is the control service's base ("https://127.0.0.1:PORT"); that service must know the
// device's fixed keys, `vaztest::toolKey`s (tests/vaz/support/ToolStub.h) (the stand-in: its
// "credentials" command), and answer the title's authorization with the CDNs' URLs. CA.pem trusts
// the service and the CDNs. The title's headers and indexes are downloaded from the CDNs and the
// facade's playlist builder writes the master playlist. CDNBASE ("-" for none) is printed in
// place of the local scheme's "dzhls://127.0.0.1/", where a server of the title's playlists
// would offer them.
//
// Printed, in order: "event ..." for every listener call, as it comes; then, once the open is
// complete, "master" and the master playlist of the open-complete details, "detail KEY VALUE"
// for each of their other entries, "audio ..." and "subtitle ..." for the title's track lists;
// then each stop's result among the events and, after the close, "record ..." for every line of
// the playback records the log file got.
//
// The script (a file, or standard input without one) has one report of the player a line
// ("#" starts a comment), positions in milliseconds; the title plays from its start first:
//   duration MS        the player knows the title's duration
//   pts MS             the player's position
//   buffering MS 0|1   the player buffers at MS (1: it has to, for a stall)
//   complete           the player's buffering is complete
//   stop MS            the playback stops at MS
// Exit 0 for a title that opened, 1 for an open that failed, 2 for a bad call.
#include "Duzuraz/DuzurazPlaylistBridge.h"
#include "vaz/vurozu-core/src/Logging/LogFileSink.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloader.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-core/src/MediaControl/IStreamingNotifiee.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternalVelorn.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"

#include "platform/foundation/JSON.h"
#include "tests/vaz/support/DetailsListener.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/ToolLibrary.h"
#include "tests/vaz/support/ZadoHandlers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace duzuraz;
using namespace duzuraz::mediacontrol;

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "vaz_media: %s\n", text.c_str());
    return 2;
}

// The result's name, or its number when it has none.
std::string nameOf(DZErrors code) {
    const char* name = DZErrName::lookup(code);
    char number[16];
    std::snprintf(number, sizeof number, "0x%08X", static_cast<unsigned>(code));
    return name && *name ? name : number;
}

std::string replaced(std::string text, const std::string& base) {
    static const std::string local = "dzhls://127.0.0.1/";
    if (base == "-") return text;
    for (size_t at = 0; (at = text.find(local, at)) != std::string::npos; at += base.size())
        text.replace(at, local.size(), base);
    return text;
}

void printTracks(IMediaControl& control) {
    for (const auto& track : control.getAudioTrackList(false))
        std::printf("audio %s \"%s\" type %d channels %d codec %d%s\n", track.language.c_str(),
                    track.languageDescription.c_str(), static_cast<int>(track.trackType), track.channels, track.codec,
                    track.isNative ? " native" : "");
    for (const auto& track : control.getSubtitleTrackList(false))
        std::printf("subtitle %s \"%s\" type %d id \"%s\"%s\n", track.language.c_str(),
                    track.languageDescription.c_str(), track.trackType, track.trackId.c_str(),
                    track.canDeviceRender ? " device" : "");
}

void printDetails(const pf::Value& details, const std::string& base) {
    std::printf("master\n%s", replaced(details["index"].stringValue(), base).c_str());
    for (const std::string& key : details.allKeys()) {
        if (key == "index") continue;
        const pf::Value& value = details[key];
        const std::string text = value.isString() ? value.stringValue() : pf::JSONStringWithObject(value).value_or("");
        std::printf("detail %s %s\n", key.c_str(), replaced(text, base).c_str());
    }
}

// The playback records, as the box's log file has them; free text stays out.
class RecordsSink final : public DURAdiroz::Log::Sink {
public:
    explicit RecordsSink(const std::string& path) : mFile(path) {
        remove(&mFile);
        add(this);
    }
    ~RecordsSink() override { remove(this); }
    void receive(const DURAdiroz::Log::Message& message) override {
        if (message.type != DURAdiroz::Log::Message::Plain) mFile.receive(message);
    }
    bool isOpen() const { return mFile.isOpen(); }

private:
    DURAdiroz::Log::LogFileSink mFile;
};

size_t countOf(vaztest::RecordingListener& listener, const std::string& line) {
    const std::vector<std::string> calls = listener.calls();
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), line));
}

// Waits until the listener has had `line` once more than `before` times: the engine delivers in
// order, so what was posted before it has arrived too.
void waitForAnother(vaztest::RecordingListener& listener, const std::string& line, size_t before) {
    (void)vaztest::eventually([&] { return countOf(listener, line) > before; });
}

// The player's reports of the script, each waited for until the events it causes are delivered;
// false (with the line named) for a line it does not know.
bool play(std::istream& script, IMediaControl& control, MediaControlInternalVelorn& session,
          vaztest::RecordingListener& listener) {
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string report;
        if (!(words >> report)) continue;
        uint32_t ms = 0;
        int flag = 0;
        if (report == "duration" && words >> ms) {
            unsigned duration = ms;
            session.openCompleted(duration);
        } else if (report == "pts" && words >> ms) {
            const bool moves = control.getState() == IMediaControl::PLAYING || control.getState() == IMediaControl::PAUSED;
            const std::string event = "updatePts " + std::to_string(ms) + "/1";
            const size_t before = countOf(listener, event);
            session.updatePts(ms, false);
            if (moves) waitForAnother(listener, event, before);
        } else if (report == "buffering" && words >> ms >> flag) {
            session.buffering(ms, flag != 0);
        } else if (report == "complete") {
            session.bufferingComplete(0u, 0.0);
        } else if (report == "stop" && words >> ms) {
            const bool stops = control.getState() == IMediaControl::PLAYING || control.getState() == IMediaControl::PAUSED;
            const size_t before = countOf(listener, "stateChanged 3");
            const DZErrors result = control.stop(Ticks(true, ms, Ticks::kUnitMilliseconds));
            if (stops && result == DZErr_OK) waitForAnother(listener, "stateChanged 3", before);
            std::printf("stop %u: %s\n", ms, nameOf(result).c_str());
        } else {
            std::fprintf(stderr, "vaz_media: script line %d: %s\n", number, line.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 4 || args.size() > 5) return fail("usage: vaz_media URL CA.pem CDNBASE MOVIEID [SCRIPT]");
    const std::string url = args[0], caFile = args[1], base = args[2];
    char* end = nullptr;
    const unsigned long movieId = std::strtoul(args[3].c_str(), &end, 10);
    if (args[3].empty() || *end || movieId == 0 || movieId > 0xFFFFFFFFul) return fail("no movie id: " + args[3]);
    std::ifstream scriptFile;
    if (args.size() == 5) {
        scriptFile.open(args[4]);
        if (!scriptFile) return fail("no script: " + args[4]);
    }
    std::istream& script = args.size() == 5 ? static_cast<std::istream&>(scriptFile) : std::cin;

    char pattern[] = "/tmp/vaz-media-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return fail("no work folder");
    const std::string work = made;
    setenv("VIMMERA_ROOT", (work + "/root").c_str(), 1);
    (void)!std::system(("mkdir -p '" + work + "/root'").c_str());

    if (!vaztest::startToolLibrary(url, caFile)) return fail("the CA does not load: " + caFile);

    const std::string log = work + "/records.log";
    int status = 0;
    {
        RecordsSink sink(log);
        if (!sink.isOpen()) return fail("cannot write " + log);
        IMovieHeaderDownload::setShared(std::make_shared<CdnMovieHeaderDownload>());
        DuzurazPlaylistHost::setSharedInstance(std::make_shared<DuzurazPlaylistBridge>());
        DuzurazPlaybackHost::setSharedInstance(std::make_shared<vaztest::TestPlaybackHost>());
        auto handler = std::make_shared<vaztest::RecordingZadoHandler>();
        zado::ZadoRegistry::setPlaydataPersistor(std::make_shared<zado::ZadoPlaydataPersistor>(handler));
        zado::ZadoRegistry::setAuthorizationManager(std::make_shared<zado::ZadoAuthorizationManager>());

        auto control = std::make_shared<MediaControl>();
        MediaControlRegistry::setMediaControl(control);
        auto& session = dynamic_cast<MediaControlInternalVelorn&>(*control->getInternalMediaControl());
        vaztest::DetailsListener listener;
        listener.onCall = [](const std::string& line) { std::printf("event %s\n", line.c_str()); };
        control->addListener(listener);

        auto reporter = std::make_shared<DURAdiroz::Log::PlaybackReporter>(static_cast<uint32_t>(movieId), true);
        const auto outcome = [&] {
            for (const std::string& call : listener.calls())
                if (call.starts_with("openComplete") || call.starts_with("error") || call.starts_with("exception"))
                    return call;
            return std::string();
        };
        const DZErrors opened = control->open(static_cast<uint32_t>(movieId), 1, 1, reporter, handler);
        if (opened != DZErr_OK) {
            std::printf("open: %s\n", nameOf(opened).c_str());
            status = 1;
        } else if (!vaztest::eventually([&] { return !outcome().empty(); }, std::chrono::seconds(120))) {
            std::printf("open: no outcome\n");
            status = 1;
        } else if (outcome() != "openComplete details") {
            status = 1;
        } else {
            printDetails(listener.details(), base);
            printTracks(*control);
            const size_t plays = countOf(listener, "stateChanged 1");
            const DZErrors played = control->play(control->getCurrentPts(), handler);
            if (played == DZErr_OK) waitForAnother(listener, "stateChanged 1", plays);
            std::printf("play: %s\n", nameOf(played).c_str());
            if (!play(script, *control, session, listener)) status = 2;
        }
        const size_t closes = countOf(listener, "stateChanged 4");
        const bool closing = control->getState() != IMediaControl::CLOSED;
        control->close();
        if (closing) waitForAnother(listener, "stateChanged 4", closes);
        control->removeListener(listener);
        MediaControlRegistry::setMediaControl(nullptr);
        control.reset();
        reporter.reset();
        zado::ZadoRegistry::setAuthorizationManager(nullptr);
        zado::ZadoRegistry::setPlaydataPersistor(nullptr);
        // The title's downloads end before the libraries under them.
        auto downloads = ContentHeaderDownloaderManager::sharedInstance();
        downloads->setMovieHeaderDownloaderInPlayback(nullptr);
        downloads->clearManifestCache();
        downloads->setDownloadingState(false, 0);
        DuzurazPlaybackHost::setSharedInstance(nullptr);
        DuzurazPlaylistHost::setSharedInstance(nullptr);
        IMovieHeaderDownload::setShared(nullptr);
    }
    std::ifstream records(log);
    for (std::string line; std::getline(records, line);) std::printf("record %s\n", line.c_str());

    vaztest::stopToolLibrary();
    (void)!std::system(("rm -rf '" + work + "'").c_str());
    return status;
}
