// duzuraz_play URL CAFILE MOVIEID [SECONDS] [--api-host HOST:PORT] [--login EMAIL PASSWORD]:
// starts the Duzuraz facade as the shell would, against the ZADO service at URL, in a fresh box
// root, signs in when asked (an open needs a registered library), opens the title MOVIEID through
// the facade and plays it on the box's player for SECONDS (10 unless given; less when the title
// ends first), reporting each position it reaches as the channel's media asset does; then closes
// the title and stops. CAFILE is trusted for the service, the account service and the CDNs.
// Printed: each facade notification's name and its user-information keys as it comes, "url ..."
// of the opened title, "played S" (seconds reached), "variant KBPS" (the video stream the player
// chose), and the runtime state after the stop. Exit 0 when the title opened and played, 1 when
// not, 2 on bad use.
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/DuzurazStartup.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "tests/tools/FacadeTool.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {


// Turns the main loop until `done` holds or 120 s have passed.
bool runUntil(const std::function<bool()>& done) {
    for (int turns = 0; !done(); ++turns) {
        if (turns > 12000) return false;
        pf::RunLoop::main()->runOnce(0.01);
    }
    return true;
}

bool cameAmong(const std::vector<std::string>& names, const std::vector<std::string>& heard) {
    for (const std::string& name : heard)
        for (const std::string& wanted : names)
            if (name == wanted) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> apiHost, email, password;
    double seconds = 10;
    bool bad = argc < 4;
    for (int index = 4; index < argc && !bad; ++index) {
        const std::string option = argv[index];
        if (option == "--api-host" && index + 1 < argc)
            apiHost = argv[++index];
        else if (option == "--login" && index + 2 < argc) {
            email = argv[++index];
            password = argv[++index];
        } else if (index == 4 && option.find_first_not_of("0123456789.") == std::string::npos && !option.empty())
            seconds = std::atof(option.c_str());
        else
            bad = true;
    }
    const std::string movie = argc > 3 ? argv[3] : "";
    if (bad || movie.empty() || movie.find_first_not_of("0123456789") != std::string::npos || seconds <= 0) {
        std::fprintf(stderr, "usage: duzuraz_play URL CAFILE MOVIEID [SECONDS] [--api-host HOST:PORT] "
                             "[--login EMAIL PASSWORD]\n");
        return 2;
    }
    facadetool::BoxRoot root("duzuraz-play");
    if (!root.made()) return 2;

    DuzurazInstallStartupService();
    std::vector<std::string> heard;
    facadetool::NotificationEar ear([&](pf::Notification* notification) {
        std::printf("%s\n", facadetool::nameAndKeys(notification).c_str());
        if (notification->name() == DuzurazDidMediaOpenNotification)
            std::printf("url %s\n", notification->userInfo()["url"].stringValue().c_str());
        std::fflush(stdout);
        heard.push_back(notification->name());
    });
    const std::string trust = argv[2];
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setZadoCAFilePath(trust);
    pf::MediaLoadContext::setExtraTrustAnchorFile(trust);
    pf::Value params = pf::Value::dictionary({{DuzurazStartParamZadoServerUrl, argv[1]}});
    if (apiHost) {
        params.setObjectForKey(*apiHost, DuzurazStartParamAPIServerHostname);
        facade->setServiceTrustAnchorFile(trust);
    }
    facade->startNewUidParams("duzuraz-play", "", params);
    (void)runUntil([&] { return cameAmong({DuzurazDidStartNotification, DuzurazDidFailStartNotification}, heard); });
    bool ok = cameAmong({DuzurazDidStartNotification}, heard);
    if (ok && email) {
        facade->loginPassword(*email, *password);
        (void)runUntil([&] { return cameAmong({DuzurazDidLoginNotification, DuzurazDidFailLoginNotification}, heard); });
        ok = cameAmong({DuzurazDidLoginNotification}, heard);
    }
    bool played = false;
    if (ok) {
        facade->mediaOpenParams("zide:///play?movieid=" + movie, pf::Value::dictionary());
        (void)runUntil([&] {
            return cameAmong({DuzurazDidMediaOpenNotification, DuzurazDidFailMediaOpenNotification}, heard);
        });
        const pf::Value details = DuzurazPlaybackManager::sharedInstance()->movieDetails();
        if (cameAmong({DuzurazDidMediaOpenNotification}, heard) && details["url"].isString()) {
            facade->mediaPlay(0);
            auto item = PFPlayerItem::playerItemWithAsset(
                PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(details["url"].stringValue())));
            bool ended = false;
            pf::Ref<pf::Object> end = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                PFPlayerItemDidPlayToEndTimeNotification, item.get(), nullptr, [&](pf::Notification*) { ended = true; });
            auto player = PFQueuePlayer::queuePlayerWithItems({item});
            player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
            player->play();
            double position = 0;
            (void)runUntil([&] {
                const double now = player->currentTime().seconds();
                if (now > position) facade->mediaUpdatePts(position = now);
                return ended || position >= seconds || item->status() == PFPlayerItemStatusFailed;
            });
            player->pause();
            pf::NotificationCenter::defaultCenter()->removeObserver(end.get());
            played = item->status() != PFPlayerItemStatusFailed && position > 0;
            if (item->status() == PFPlayerItemStatusFailed && item->error())
                std::printf("player failed: %s\n", item->error()->description().c_str());
            std::printf("played %.1f\n", position);
            std::printf("variant %u\n", DuzurazPlaybackManager::sharedInstance()->lastKnownMappedVideoBitrate());
            std::fflush(stdout);
            facade->mediaClose();
            (void)runUntil([&] {
                return cameAmong({DuzurazDidMediaCloseNotification, DuzurazDidFailMediaCloseNotification}, heard);
            });
        }
    }
    if (facade->runtimeState() == 2) {
        facade->stop();
        (void)runUntil([&] { return cameAmong({DuzurazDidStopNotification}, heard) && facade->runtimeState() == 0; });
    }
    std::printf("runtimeState %d after the stop\n", facade->runtimeState());
    return played ? 0 : 1;
}
