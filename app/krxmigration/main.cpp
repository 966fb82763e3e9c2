// krxmigration [--root DIR]: started by the launcher on the shell's request; moves the remote's
// preferences to the shell's user, answers, and ends after its lifetime.
#include "app/krxmigration/KRXMigration.h"
#include "app/krxmigration/MigrationIdentity.h"
#include "platform/foundation/FileSystem.h"

#include <syslog.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--root" && i + 1 < argc) {
            pf::setBoxRoot(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: krxmigration [--root DIR]\n");
            return 2;
        }
    }
    openlog("krxmigration", LOG_PID | LOG_PERROR, LOG_USER);
    auto identity = krx::makeIdentityForBoxRoot(pf::boxRoot());
    krx::MigrationEnvironment environment{
        *identity, [](int priority, const std::string& text) { syslog(priority, "%s", text.c_str()); }};
    int status = krx::MigrationToolMain(environment, krx::kMigrationToolLifetime);
    closelog();
    return status;
}
