// post_and_wait [--root DIR] NAME: posts NAME and prints the first answer of the migration tool,
// or "no answer" after 20 s. Status 0 on an answer, 1 without one, 2 on a wrong call.
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXIRMigration.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string name;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--root" && i + 1 < argc) {
            // Takes the next argument as the folder and steps over it. Parsing is finished before
            // any notification object is created, so observing and posting both use this root.
            pf::setBoxRoot(argv[++i]);
        } else if (name.empty() && !argument.empty() && argument[0] != '-') {
            name = argument;
        } else {
            // A second name, an empty argument, an unknown option or a --root without a folder
            // ends up here. Clearing the name sends all of them to the usage message: "A B" fails
            // at B although A was accepted.
            name.clear();
            break;
        }
    }
    if (name.empty()) {
        std::fprintf(stderr, "usage: post_and_wait [--root DIR] NAME\n");
        return 2;
    }
    pf::Ref<pf::Error> error;
    auto notifications = pf::SystemNotifications::create(&error);
    if (!notifications) {
        std::fprintf(stderr, "post_and_wait: %s\n", error ? error->description().c_str() : "cannot observe");
        return 1;
    }
    std::string answer;
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    // Both observers are registered before the post, so even an immediate answer is caught.
    for (const char* expected : {pf::kKRXIRMigrationFinishNotification, pf::kKRXIRMigrationNoChangesNotification})
        notifications->addObserverForName(expected, [&answer, loop](const std::string& posted) {
            // Keeps the first answer if a second arrives before the loop has stopped.
            if (answer.empty()) answer = posted;
            loop->stop();
        });
    if (!pf::SystemNotifications::postNotificationName(name, &error)) {
        std::fprintf(stderr, "post_and_wait: %s\n", error ? error->description().c_str() : "cannot post");
        return 1;
    }
    // Returns when an observer stops the loop or after 20 s; an answer that is still empty then
    // means that none came.
    loop->runInMode(pf::kRunLoopDefaultMode, 20.0, false);
    std::printf("%s\n", answer.empty() ? "no answer" : answer.c_str());
    return answer.empty() ? 1 : 0;
}
