#pragma once

#include "platform/advertising/AdmoraStandIn.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "radio/service/KRXRadioDataClient.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/fakestore/FakeStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace radiotest {

// A test's own radio data client over the radio stand-in and the fake store, registered as the
// default server's radio client for the test so that the shared entry points reach it; the client
// registered before comes back afterwards.
class RadioClientRig {
public:
    explicit RadioClientRig(vtest::FakeStore& store) : _store(store) {
        pf::AdmoraStandIn::shared().reset();
        auto server = KRXDataServer::defaultServer();
        _previous = server->dataClientOfType(kKRXDataClientTypeRadio);
        server->registerDataClient(client);
    }
    ~RadioClientRig() {
        auto server = KRXDataServer::defaultServer();
        server->unregisterDataClient(client);
        if (_previous) server->registerDataClient(_previous);
        _previous = nullptr;
        if (client->status() != kKRXDataClientStatusNotConnected) client->disconnect();
        pf::AdmoraStandIn::shared().reset();
        radiotest::expectClientFreed(client);
    }
    RadioClientRig(const RadioClientRig&) = delete;
    RadioClientRig& operator=(const RadioClientRig&) = delete;

    // The bag's "radio" dictionary, plus whatever else the test's bag holds.
    void loadBag(pf::Value extra = pf::Value::dictionary()) {
        pf::Value bag = extra;
        if (!bag.containsKey("radio")) bag.setObjectForKey(pf::Value::dictionary({{"base-url", "https://r.test/"}}), "radio");
        _store.setScript(pf::Value::dictionary({{"bag", bag}}));
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
        _bagLoaded = true;
    }
    pf::Ref<QVAccount> signIn(bool optedIn = true) {
        auto account = pf::make<QVAccount>("alice", 1001);
        account->setHasOptedInToLumoraRadio(optedIn);
        QVAccountStore::defaultStore()->setActiveAccount(account);
        return account;
    }
    void connect() {
        signIn();
        if (!_bagLoaded) {
            ASSERT_NO_FATAL_FAILURE(loadBag());
        }
        client->connect();
        ASSERT_TRUE(spin([this] { return client->status() == kKRXDataClientStatusConnected; }));
    }
    // Runs the main loop until `done` holds (at most ten seconds).
    static bool spin(const std::function<bool()>& done) {
        // Never a wait on the run loop: under a manual clock its limit would not come.
        for (int i = 0; i < 10000 && !done(); ++i) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    RadioServiceScope service;
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();

private:
    vtest::FakeStore& _store;
    pf::Ref<KRXDataClient> _previous;
    bool _bagLoaded = false;
};

}  // namespace radiotest
