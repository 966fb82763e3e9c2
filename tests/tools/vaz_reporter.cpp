// vaz_reporter SCRIPT LOG [MANIFEST.json]: plays a playback script through one playback reporter
// on a manual clock and writes the records it sends, as the box's log file does, to LOG.
//
// The script has one event a line, times and positions in milliseconds ("#" starts a comment):
//   userPlay POS             the play request at position POS
//   wait MS                  the clock moves on MS
//   buffering FROM TO        buffering from FROM to TO on the script's clock (which moves there)
//   pts POS [nostall]        the rendered position
//   state playing|paused POS play or pause at POS
//   seek POS                 a reposition that restarts playback
//   stream TRACK STREAM KBPS the engine selects that stream (indexes into the manifest)
//   render STREAM POS        the player renders that video stream
//   cdn ID RTT KBPS          the engine selects that CDN
//   play MS [audio]          MS of the current video (or audio) downloadable played on the CDN
//   fail CODE MESSAGE        a playback failure
//   stop ok|eos|rebuffer POS the playback stops
// The manifest is {"cdns": [{"id", "name", "rank", "weight"}], "tracks": [{"type" (0 audio,
// 1 video, 2 text), "streams": [{"key": "<profile> <downloadable id>", "kbps"}]}]}; without one,
// video "11 v1" at 3000 kbit/s, "11 v2" and "11 v3" at 1500, audio "24585 a1" at 96 and
// "24585 a2" at 1500, on CDNs 20 "edge" and 10 "origin".
#include "vaz/vurozu-core/src/Logging/LogFileSink.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/ZADO/CdnEntity.h"

#include "platform/base/Date.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JSON.h"
#include "tests/vaz/support/ManifestBuilder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace duzuraz;
using duzuraz::DURAdiroz::Log::PlaybackReporter;
using vaztest::ms;

namespace {

int fail(const std::string& text) {
    std::fprintf(stderr, "vaz_reporter: %s\n", text.c_str());
    return 2;
}

bool readFile(const std::string& path, std::string& content) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::stringstream buffer;
    buffer << file.rdbuf();
    content = buffer.str();
    return true;
}

// Fills the manifest's description and the CDN list from its JSON; false with the reason.
bool readManifest(const std::string& text, vaztest::ManifestSpec& spec, PlaybackReporter::CdnList& cdns,
                  std::string& why) {
    const auto root = pf::JSONObjectWithData(text);
    if (!root || !root->isDictionary()) return why = "the manifest is not a JSON object", false;
    spec = {};
    spec.cdnIds.clear();
    for (const auto& cdn : (*root)["cdns"].arrayValue()) {
        if (!cdn["id"].isInteger()) return why = "a CDN without a numeric \"id\"", false;
        const auto id = static_cast<uint32_t>(cdn["id"].intValue());
        cdns.push_back(std::make_shared<zado::CdnEntity>(id, cdn["name"].stringValue(),
                                                         static_cast<uint32_t>(cdn["rank"].intValue()),
                                                         static_cast<uint32_t>(cdn["weight"].intValue())));
        spec.cdnIds.push_back(std::to_string(id));
    }
    for (const auto& track : (*root)["tracks"].arrayValue()) {
        vaztest::ManifestSpec::Track out{static_cast<int>(track["type"].intValue(-1)), {}};
        for (const auto& stream : track["streams"].arrayValue()) {
            const std::string& key = stream["key"].stringValue();
            std::string dlid;
            ContentProfile profile = CONTENT_PROFILE_NONE;
            if (!util::ManifestUtilities::parseStreamKey(dlid, profile, key))
                return why = "a stream key that is not \"<profile> <downloadable id>\": \"" + key + "\"", false;
            out.streams.push_back({key, static_cast<int>(stream["kbps"].intValue())});
        }
        spec.tracks.push_back(out);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: vaz_reporter SCRIPT LOG [MANIFEST.json]\n");
        return 2;
    }
    std::string script;
    if (!readFile(argv[1], script)) return fail(std::string("cannot read ") + argv[1]);

    vaztest::ManifestSpec spec = vaztest::standardManifest();
    PlaybackReporter::CdnList cdns = {std::make_shared<zado::CdnEntity>(20, "edge", 2, 60),
                                      std::make_shared<zado::CdnEntity>(10, "origin", 1, 40)};
    if (argc == 4) {
        std::string text, why;
        if (!readFile(argv[3], text)) return fail(std::string("cannot read ") + argv[3]);
        cdns.clear();
        if (!readManifest(text, spec, cdns, why)) return fail(std::string(argv[3]) + ": " + why);
    }
    util::ManifestUtilities::resetCdnNames();
    for (const auto& cdn : cdns) util::ManifestUtilities::setCdnName(cdn->getCdnId(), cdn->getName());

    auto clock = pf::ManualClock::install(pf::Date::now());
    uint64_t scriptMs = 0;
    const auto moveTo = [&](uint64_t at) {
        if (at > scriptMs) clock->advance(static_cast<double>(at - scriptMs) / 1000.0);
        if (at > scriptMs) scriptMs = at;
    };

    DURAdiroz::Log::LogFileSink sink(argv[2]);
    if (!sink.isOpen()) return fail(std::string("cannot write ") + argv[2]);
    const auto manifest = vaztest::buildManifest(spec);
    PlaybackReporter reporter(1, false);
    reporter.setManifest(manifest);
    reporter.setCdns(std::make_shared<const PlaybackReporter::CdnList>(cdns));

    std::istringstream lines(script);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string event;
        if (!(words >> event)) continue;
        const auto bad = [&](const char* what) {
            return fail(std::string(argv[1]) + ":" + std::to_string(number) + ": " + what + ": " + line);
        };
        uint64_t a = 0, b = 0, c = 0;
        std::string word;
        if (event == "userPlay" && words >> a) {
            reporter.userPlay(ms(a));
        } else if (event == "wait" && words >> a) {
            moveTo(scriptMs + a);
        } else if (event == "buffering" && words >> a >> b && a <= b) {
            moveTo(a);
            reporter.bufferingStarted(ms(0), false);
            moveTo(b);
            reporter.bufferingComplete(b - a, 0, 0);
        } else if (event == "pts" && words >> a) {
            const bool noStall = words >> word && word == "nostall";
            reporter.updatePlaybackPts(ms(a), false, noStall);
        } else if (event == "state" && words >> word >> a && (word == "playing" || word == "paused")) {
            reporter.playbackStateChange(ms(a), word == "playing" ? 1 : 0);
        } else if (event == "seek" && words >> a) {
            reporter.playbackReposition(ms(a), true);
        } else if (event == "stream" && words >> a >> b >> c) {
            reporter.streamSelected(static_cast<int>(a), static_cast<int>(b), ms(0), static_cast<unsigned>(c), 0);
        } else if (event == "render" && words >> a >> b) {
            reporter.playbackStreamChange(static_cast<int>(a), ms(b));
        } else if (event == "cdn" && words >> word >> a >> b) {
            reporter.domainSelected(word, static_cast<unsigned>(a), static_cast<unsigned>(b), "", "script", "script",
                                    0, 4);
        } else if (event == "play" && words >> a) {
            const bool audio = words >> word && word == "audio";
            reporter.addCdnPlayDuration(static_cast<unsigned>(a), audio);
        } else if (event == "fail" && words >> word) {
            std::string message;
            std::getline(words >> std::ws, message);
            reporter.playbackFailure(std::atoi(word.c_str()), message);
        } else if (event == "stop" && words >> word >> a &&
                   (word == "ok" || word == "eos" || word == "rebuffer")) {
            reporter.playbackStopped(word == "ok" ? DZErr_OK : word == "eos" ? DZErr_EndOfStream : DZErr_Rebuffer,
                                     ms(a));
        } else {
            return bad("not an event");
        }
    }
    pf::Clock::setCurrent(nullptr);
    return 0;
}
