// Plays a folder's photos as a slideshow by hand, headless:
//   slideshow-run --photos DIR [--theme KenBurns] [--seconds 5] [--remote] --screenshot OUT.png
// hands DIR's JPEGs to the player manager (served over loopback with --remote, else read from
// their files), prints each state the player announces and each image the first batch loads or
// fails, and writes the slideshow as it shows a few seconds after it started.
//   slideshow-run --photos DIR --settings [--events E] --screenshot OUT.png
// pushes the slideshow settings screen over those photos instead and plays E's presses
// ("<seconds> <button>" a line, as the program's --events takes them). A computer "Den" shares
// its music there (playlists "Road" and "Empty"); it connects 2 s after it is asked, so choosing
// it shows the playlist screen's wait prompt first. Each new top screen (and what it shows) is
// printed as "screen CLASS VIEW".
#include "app/vimmera/EventScript.h"
#include "app/vimmera/EventsRun.h"
#include "app/vimmera/UIHarness.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/GXSlideshowSettingsController.h"
#include "photos/HNOstrelPhotoPlayer.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "photos/HNOstrelPhotoPlayerRegistration.h"
#include "photos/KRXSlideshowPlaylistController.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "ui/lists/GXMenuItem.h"
#include "tests/support/LibraryClients.h"
#include "tests/photos/ServedPhotos.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "tests/photos/tools/PhotoToolSupport.h"
#include "VimmeraBuildPaths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long the first photos may take over loopback before the run gives up.
constexpr double kStartLimitSeconds = 60;
// How long the slideshow runs before the screenshot.
constexpr double kShowSeconds = 4;

// An empty theme or a seconds of 0 means the flag was not given; main then leaves that option out.
// parse refuses an explicit 0, so the two cannot be confused.
struct Arguments {
    std::string photos, theme, screenshot, events;
    double seconds = 0;
    bool remote = false, settings = false;
};

int usage() {
    std::fprintf(stderr,
                 "usage: slideshow-run --photos DIR [--theme THEME] [--seconds N] [--remote] --screenshot OUT.png\n"
                 "       slideshow-run --photos DIR --settings [--events FILE] --screenshot OUT.png\n");
    return 2;
}

// Gives nothing for an unknown flag, a missing value, a number out of range or a combination that
// makes no sense; main answers each of these with the usage text.
std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Moves i on to the value it returns, so the loop does not read that value as the next
        // flag. Null when the flag is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (flag == "--remote") {
            arguments.remote = true;
        } else if (flag == "--settings") {
            arguments.settings = true;
        } else if (flag == "--photos" || flag == "--theme" || flag == "--screenshot" || flag == "--events" ||
                   flag == "--seconds") {
            const char* text = value();
            if (!text) return std::nullopt;
            if (flag == "--photos") arguments.photos = text;
            if (flag == "--theme") arguments.theme = text;
            if (flag == "--screenshot") arguments.screenshot = text;
            if (flag == "--events") arguments.events = text;
            if (flag == "--seconds") {
                char* end = nullptr;
                arguments.seconds = std::strtod(text, &end);
                // The whole text must be a number. "2.5" leaves end at the terminator and passes;
                // "5s" stops at the "s" and is refused, and so are "0" and "3601".
                if (!end || *end || arguments.seconds <= 0 || arguments.seconds > 3600) return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (arguments.photos.empty() || arguments.screenshot.empty()) return std::nullopt;
    // Only the settings screen plays a script, so events without --settings are refused instead of
    // being silently ignored.
    if (!arguments.events.empty() && !arguments.settings) return std::nullopt;
    return arguments;
}


// Den's music library, connecting 2 s after the Lanshare manager is asked.
class SlowLanshare final : public KRXLNSManagerInterface {
public:
    // Builds Den and adds it to the shared list of servers; the destructor takes it off again. The
    // object must therefore live as long as the screen that looks for servers is in use.
    SlowLanshare() {
        auto library = pf::make<KRXDataLibrary>();
        const pf::Value song{pf::Ref<pf::Object>(kKRXDataTypeSong)};
        // The ID the library gives the song is what ties it to "Road" below; "Empty" gets no IDs.
        int64_t one = library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, "One"}, {kKRXDataPropertyMediaType, song}}));
        library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Road"}}), {one});
        library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Empty"}, {kKRXDataPropertyMediaType, song}}), {});
        _den = pf::make<KRXDataServer>("Den", pf::Value("den"), kKRXDataServerTypeLibrary);
        _den->setServerStatus(kKRXDataServerStatusAvailable);
        // With Connect::never the client does not finish connecting by itself. The timer in
        // connectToServer reports the connection, and that is what holds the wait prompt on
        // screen.
        _den->registerDataClient(pf::make<vtest::ConnectingLibraryClient>(
            "Den", kKRXDataClientTypeSharedLibrary, library, vtest::ConnectingLibraryClient::Connect::never));
        KRXDataServer::addServer(_den);
    }
    ~SlowLanshare() override { KRXDataServer::removeServer(_den); }
    std::optional<std::string> lnsGroupID() override { return "group"; }
    void cleanUpOrEnableLanshareState() override {}
    // True means the connection was begun, not that it is made: the client is still connecting on
    // return and is reported connected 2 s later. A server without a shared library client gives
    // false and starts no timer.
    bool connectToServer(KRXDataServer* server) override {
        pf::Ref<KRXDataClient> client = server->dataClientOfType(kKRXDataClientTypeSharedLibrary);
        if (!client) return false;
        client->connect();
        // The block holds its own reference to the client, which keeps it alive until the timer
        // has fired.
        pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(2, false, [client](pf::Timer*) {
            client->connectionCompletedWithStatus(kKRXDataClientStatusConnected);
        });
        return true;
    }
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t typeMask) override {
        // The types are bits, so Den is listed when its own bit is among those asked for; any
        // other mask gives an empty list.
        return (_den->serverType() & typeMask) ? std::vector<pf::Ref<KRXDataServer>>{_den}
                                               : std::vector<pf::Ref<KRXDataServer>>{};
    }

private:
    pf::Ref<KRXDataServer> _den;
};

// Walks the tree depth first, so the texts come in subview order. The walk stops at a menu item
// whether it is shown or not, so a hidden row adds neither its own text nor anything beneath it.
void collectRowTexts(const GXControl& control, std::vector<std::string>& texts) {
    if (const auto* row = dynamic_cast<const GXMenuItem*>(&control)) {
        if (!row->isHidden()) texts.push_back(row->text());
        return;
    }
    for (const auto& child : control.subviews()) collectRowTexts(*child, texts);
}

// "screen CLASS VIEW: ROWS" whenever the top screen, what it shows or its rows changed since the
// last call.
void printTopScreen(vimmera::UIHarness& harness, std::string& last) {
    // A screen C showing V with rows "One" and "Two" gives "screen C V: One, Two". A "-" stands in
    // for the view when the screen has no child, and the colon is left out when there are no rows.
    vimmera::ControlSnapshot top = harness.topScreen();
    std::string line = "screen " + top.className + " " + (top.children.empty() ? "-" : top.children[0].className);
    std::vector<std::string> rows;
    if (GXController* shown = harness.stack().peekController()) collectRowTexts(*shown, rows);
    if (!rows.empty()) line += ":";
    for (size_t i = 0; i < rows.size(); ++i) line += (i ? ", " : " ") + rows[i];
    // The caller keeps the last line between calls, so this can be called as often as wanted and a
    // screen that stays the same is printed once.
    if (line == last) return;
    last = line;
    std::printf("%s\n", line.c_str());
}

// Opened as binary so that the JPEG's bytes arrive unaltered. A file that cannot be opened gives
// empty bytes, not an error.
pf::Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return pf::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// States without a name here print as "other", so a change to one of them still leaves a line in
// the output.
const char* stateName(int32_t state) {
    switch (state) {
    case kGXMediaPlayerStateStopped: return "stopped";
    case kGXMediaPlayerStatePaused: return "paused";
    case kGXMediaPlayerStatePlaying: return "playing";
    default: return "other";
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto arguments = parse(argc, argv);
    if (!arguments) return usage();
    auto files = jpegsIn(arguments->photos);
    if (files.empty()) {
        std::fprintf(stderr, "slideshow-run: no JPEG files in %s\n", arguments->photos.c_str());
        return 1;
    }

    // The screens read the shipped English texts from a bundle of their own.
    vimmera::UIHarness::Options options;
    options.bundlePath = bundleWithShippedTexts("slideshow-run");
    vimmera::UIHarness harness(options);
    // Must come before the manager is asked for a player below: this is what makes the photo
    // player known to it.
    HNOstrelPhotoPlayerRegisterWithPlayerManager();

    // Remote photos are served from memory over loopback, by their index.
    std::vector<pf::Bytes> served;
    // Declared after the served bytes and so destroyed before them: the handler reads those bytes
    // by reference for as long as the server runs.
    std::unique_ptr<vtest::LoopbackHTTPServer> server;
    if (arguments->remote) {
        // Every file is read before the server starts and the list is not changed afterwards, so
        // the handler can read it without a lock.
        for (const auto& file : files) served.push_back(readFile(file));
        server = std::make_unique<vtest::LoopbackHTTPServer>([&](const vtest::HTTPRequestRecord& request) {
            vtest::HTTPReply reply;
            // Skips the leading slash: "/3" is read as 3 and answered with the fourth file. An
            // index past the end gets a 404.
            size_t index = size_t(std::strtoul(request.target.c_str() + 1, nullptr, 10));
            if (index >= served.size()) {
                reply.status = 404;
                return reply;
            }
            reply.body.assign(served[index].begin(), served[index].end());
            return reply;
        });
    }
    GXMediaPlayer::AssetList photos;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string id = "slideshow-run-" + std::to_string(i);
        // The number in the address is the file's place in the list, the same index the handler
        // looks up in the served bytes.
        if (server)
            photos.push_back(pf::IRef<GXMediaAsset>(pf::make<ServedPhoto>(pf::make<ServedProxy>(
                GXImageManager::generalPurposeManager(), pf::URL::URLWithString(server->url("/" + std::to_string(i))), id))));
        else
            photos.push_back(pf::IRef<GXMediaAsset>(pf::make<LocalPhoto>(id, files[i].string())));
    }
    auto collection = pf::make<GXPhotoMediaCollection>(pf::Value());
    collection->setMediaAssets(photos);

    if (arguments->settings) {
        const auto events = eventsOrNone(arguments->events, "slideshow-run");
        if (!events) return 1;
        SlowLanshare lanshare;
        // Set before the settings screen is pushed, so the screen finds Den from its first
        // question on.
        KRXLNSManagerInterface::setShared(&lanshare);
        harness.pushController(GXSlideshowSettingsController::initWithMediaCollectionPlayHandler(
            collection, [](GXSlideshowSettingsController*) { std::printf("play chosen\n"); }));
        // Lets the pushed screen come to rest, so the first line printed shows it complete and not
        // halfway in.
        harness.settle();
        std::string last;
        size_t played = vimmera::playEventScript(harness, *events, [&] {
            printTopScreen(harness, last);
            return false;
        });
        // The last press may still be changing the screen when the script ends. After settling,
        // one more call prints the outcome, or nothing if the screen is as last printed.
        harness.settle();
        printTopScreen(harness, last);
        std::printf("played %zu events\n", played);
    } else {
        auto center = pf::NotificationCenter::defaultCenter();
        // The observers are in place before the player is told to play, so its first change of
        // state and the first loads are printed too.
        auto states = center->addObserverForNameObjectQueueUsingBlock(
            GXMPStateChanged, nullptr, nullptr, [](pf::Notification* notification) {
                // No object is named when observing, so announcements from other kinds of player
                // arrive here as well; the cast drops them.
                if (auto* player = dynamic_cast<HNOstrelPhotoPlayer*>(notification->object()))
                    std::printf("state %s\n", stateName(player->playerState()));
            });
        auto written = center->addObserverForNameObjectQueueUsingBlock(
            GXImageWriteCompleteNotification, nullptr, nullptr, [](pf::Notification* notification) {
                std::printf("cached %s\n", notification->userInfo()[GXImageIDKey].stringValue().c_str());
            });
        auto failed = center->addObserverForNameObjectQueueUsingBlock(
            GXImageNotAvailable, nullptr, nullptr, [](pf::Notification* notification) {
                std::printf("failed %s\n", notification->userInfo()[GXImageIDKey].stringValue().c_str());
            });

        pf::Ref<pf::Error> error;
        auto chosen = GXMediaPlayerManager::sharedInstance()->playerForMediaAssetAtIndexInTrackList(-1, photos, &error);
        auto player = pf::dynamicCast<HNOstrelPhotoPlayer>(chosen);
        // The rest of the run uses methods of this one class, such as documentSetupComplete, so a
        // player of another kind is no use and ends the run too.
        if (!player) {
            std::fprintf(stderr, "slideshow-run: the player manager has no photo player for these photos\n");
            return 1;
        }
        // Hides the harness options of the same name inside this branch; the clean-up at the end
        // of main means the outer ones. Theme and seconds are added only when given, which leaves
        // the choice to the player otherwise.
        pf::Value options = pf::Value::dictionary({{kGXOstrelPhotoPlayerOwnsMusicPlaybackKey, true}});
        if (!arguments->theme.empty()) options.setObjectForKey(arguments->theme, GXPhotoPlayerSlideshowStyle);
        if (arguments->seconds > 0) options.setObjectForKey(arguments->seconds, kGXPhotoPlayerSecondsPerSlideKey);
        // Set before the player is started, so the slideshow is built with these options from the
        // beginning.
        player->setPlayerSpecificOptions(options);
        (void)player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        // The loads run on worker threads in real time while the harness's clock stands still:
        // the clock moves a little for each short real wait.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(int(kStartLimitSeconds));
        // The limit is measured in real time because the loads are real. Each turn adds 0.02 s to
        // the harness's clock for a sleep of at least 2 ms, so that clock runs at most ten times
        // as fast as the real one.
        while (!player->documentSetupComplete() && std::chrono::steady_clock::now() < giveUp) {
            harness.advance(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The loop ends on success or on the time limit, so the state has to be asked for again to
        // tell which it was.
        if (!player->documentSetupComplete()) {
            std::fprintf(stderr, "slideshow-run: the slideshow did not start within %.0f s\n", kStartLimitSeconds);
            return 1;
        }
        // The theme is read back from the player, not from the arguments, so the line also tells
        // which one is set when --theme was not given.
        std::printf("started: theme %s, first batch of %lld, %lld photos ready\n",
                    player->playerSpecificOptions()[GXPhotoPlayerSlideshowStyle].stringValue().c_str(),
                    static_cast<long long>(player->numPreloadAttemptsToMake()),
                    static_cast<long long>(player->numPreloadSuccesses()));
        // The player supplies a view, not a screen; a plain controller around it lets the harness
        // show and draw it like any other screen.
        auto screen = pf::make<GXViewController>();
        screen->setView(pf::dynamicCast<GXControl>(player->visuals()));
        harness.pushController(screen);
        harness.advance(kShowSeconds);
        // Kept until the slideshow has run its few seconds, so later changes of state and later
        // loads are printed as well.
        for (const auto& token : {states, written, failed}) center->removeObserver(token.get());
    }

    std::string message;
    if (!harness.writeScreenshot(arguments->screenshot, &message)) {
        std::fprintf(stderr, "slideshow-run: %s\n", message.c_str());
        return 1;
    }
    std::printf("screenshot %s\n", arguments->screenshot.c_str());
    // Taking an error code keeps remove_all from throwing: a bundle that cannot be deleted does
    // not fail a run whose screenshot is already written.
    std::error_code error;
    if (!options.bundlePath.empty()) std::filesystem::remove_all(options.bundlePath, error);
    return 0;
}
