// qmk-probe: the watch-list client by hand, against the store stand-in only.
//
//   qmk-probe sandbox config    starts the stand-in in a root of its own, fetches the service's
//                               configuration and prints the request, the base URL, the route
//                               keys and the expiration

#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMKServerConfigurationResponse.h"
#include "UniversalQueuemark/QMKSupportDirectory.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLBag.h"
#include "tests/support/TestRoot.h"
#include "tests/support/fakestore/FakeStore.h"

#include <unicode/uloc.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

int usage() {
    fprintf(stderr, "usage: qmk-probe sandbox config\n");
    return 2;
}

int config(vtest::FakeStore& store) {
    auto configuration = QMKServerConfiguration::makeForTesting(QMKSupportDirectoryPath());
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    pf::Ref<QMKServerConfigurationResponse> response;
    configuration->fetchConfiguration([&](pf::Ref<QMKServerConfigurationResponse> fetched) {
        std::lock_guard lock(mutex);
        response = fetched;
        finished = true;
        done.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished; });
    }
    for (const auto& request : store.requestsTo("/uts-")) printf("%s %s\n", request.method.c_str(), request.path.c_str());
    if (!response) {
        printf("no configuration\n");
        return 1;
    }
    printf("base URL: %s\n", configuration->APIBaseURL().absoluteString().c_str());
    for (const auto& key : configuration->serverRoutesDictionary().allKeys()) printf("route: %s\n", key.c_str());
    if (auto expiration = configuration->expirationDate()) printf("expiration: %s\n", expiration->iso8601String().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || strcmp(argv[1], "sandbox") != 0 || strcmp(argv[2], "config") != 0) return usage();
    vtest::TestRoot root;
    vtest::FakeStore store;
    if (!store.isRunning()) {
        fprintf(stderr, "qmk-probe: the store stand-in did not start\n");
        return 1;
    }
    vtest::TestBagVerifier verifier(store.caPath());
    QVURLBag::setVerifier(&verifier);
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("en_US", &status);
    QVDevice::currentDevice()->setStoreFrontIdentifier("143441-1,29");
    auto account = pf::make<QVAccount>("probe", 1234567890);
    QVAccountStore::defaultStore()->setActiveAccount(account);
    int result = config(store);
    QVURLBag::setVerifier(nullptr);
    return result;
}
