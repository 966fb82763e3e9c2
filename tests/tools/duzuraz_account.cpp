// duzuraz_account URL CAFILE APIHOST required | login EMAIL PASSWORD | logout: starts the Duzuraz
// facade with its account services against the ZADO service at URL and the API host HOST:PORT
// (both checked with CAFILE), in a fresh box root, then runs one account flow. Prints each facade
// notification's name and its user-information keys ("required" with its value; identity values
// only as "set", an error as its code). Exit 0 when the flow succeeded, 1 when not, 2 on bad use.
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazFacadeHost.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazServices.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/tools/FacadeTool.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    std::string success, failure;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 4 ? argv[4] : "";
    const bool login = command == "login" && argc == 7;
    if (!(login || ((command == "required" || command == "logout") && argc == 5))) {
        std::fprintf(stderr, "usage: duzuraz_account URL CAFILE APIHOST required | login EMAIL PASSWORD | logout\n");
        return 2;
    }
    facadetool::BoxRoot root("duzuraz-account");
    if (!root.made()) return 2;

    duzuraz::DuzurazHost::setSharedInstance(std::make_shared<DuzurazFacadeHost>());
    DuzurazFacadeServices::setShared(std::make_shared<DuzurazServices>());
    const Outcome wanted = command == "required"
                               ? Outcome{DuzurazDidLoginRequiredNotification, DuzurazDidFailLoginRequiredNotification}
                           : login ? Outcome{DuzurazDidLoginNotification, DuzurazDidFailLoginNotification}
                                   : Outcome{DuzurazDidLogoutNotification, DuzurazDidFailLogoutNotification};
    bool started = false, startEnded = false, flowEnded = false, succeeded = false, stopped = false;
    facadetool::NotificationEar ear([&](pf::Notification* notification) {
        const pf::Value& info = notification->userInfo();
        std::string keys;
        for (const std::string& key : info.allKeys()) {
            keys += " " + key;
            if (key == DuzurazNotificationUserInfoRequired) keys += info[key].boolValue() ? "=true" : "=false";
            else if (key == "DuzurazId" || key == "SecureDuzurazId") keys += "=set";
            else if (key == DuzurazNotificationUserInfoError)
                if (pf::Ref<pf::Error> error = info[key].objectValueAs<pf::Error>())
                    keys += "=" + std::to_string(error->code());
        }
        std::printf("%s%s\n", notification->name().c_str(), keys.c_str());
        std::fflush(stdout);
        const std::string& seen = notification->name();
        if (seen == DuzurazDidStartNotification) startEnded = started = true;
        if (seen == DuzurazDidFailStartNotification) startEnded = true;
        if (seen == wanted.success) flowEnded = succeeded = true;
        if (seen == wanted.failure) flowEnded = true;
        if (seen == DuzurazDidStopNotification) stopped = true;
    });
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setZadoCAFilePath(std::string(argv[2]));
    facade->setServiceTrustAnchorFile(std::string(argv[2]));
    facade->startNewUidParams(
        "duzuraz-account", "",
        pf::Value::dictionary({{DuzurazStartParamZadoServerUrl, argv[1]}, {DuzurazStartParamAPIServerHostname, argv[3]}}));
    while (!startEnded) pf::RunLoop::main()->runOnce(0.1);
    if (started) {
        if (command == "required")
            facade->loginRequired();
        else if (login)
            facade->loginPassword(argv[5], argv[6]);
        else
            facade->logout();
        while (!flowEnded) pf::RunLoop::main()->runOnce(0.1);
        facade->stop();
        while (facade->runtimeState() != 0 || !stopped) pf::RunLoop::main()->runOnce(0.1);
    }
    DuzurazFacadeServices::setShared(nullptr);
    duzuraz::DuzurazHost::setSharedInstance(nullptr);
    return succeeded ? 0 : 1;
}
