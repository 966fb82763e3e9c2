// vaz_report (--stub | URL CA.pem): starts the Duzuraz library in a fresh box root, plays one
// scripted playback of title 42 through its playdata persistor and a heartbeat manager (start,
// four seconds of video and audio, a suspend and a resume, end), stops the library (which sends
// the waiting log batch) and prints what the service was sent, then the stored reports "PD" and
// "PDQ".
//
// With --stub the control service's stand-in starts here on 127.0.0.1 with a CA of its own and
// answers every request with success, heartbeats on; each post is printed as "post NAME", then
// the opened payload of a heartbeat or playdata and the decoded lines of a log upload, indented.
// With URL (the service's base, "https://127.0.0.1:PORT") and CA.pem the tool posts there; that
// service must know the device's fixed keys, `vaztest::toolKey`s (tests/vaz/support/ToolStub.h), and its records
// are its own. The box clock runs five times as fast as the real one, so the heartbeats' pauses
// pass quickly. Exit 0 once the report has been answered, 1 when it is still stored, 2 for a bad
// call.
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/ConfigurationKeys.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/VazLib.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include "platform/base/Value.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/PlaybackDriver.h"
#include "tests/vaz/support/ToolHost.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ToolStub.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace duzuraz;

namespace {

using Bytes = std::vector<uint8_t>;

int fail(const std::string& text) {
    std::fprintf(stderr, "vaz_report: %s\n", text.c_str());
    return 2;
}

// The box clock moving `step` times as fast as the real one while the tool runs.
class FastClock {
public:
    explicit FastClock(uint64_t step)
        : mStep(step),
          mClock(pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(std::time(nullptr)))),
          mTicker([this] {
              while (!mDone.load()) {
                  mClock.advance(mStep.load());
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~FastClock() {
        mDone = true;
        mTicker.join();
    }
    void setStep(uint64_t step) { mStep = step; }

private:
    std::atomic<uint64_t> mStep;
    vaztest::ManualTime mClock;
    std::atomic<bool> mDone{false};
    std::thread mTicker;
};

// Waits (in real time, at most 30 s) until `done`.
bool waitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

size_t postsNamed(vaztest::ZadoStub* stub, const std::string& name) {
    if (!stub) return 0;
    size_t count = 0;
    for (const auto& record : stub->records()) count += record.path.ends_with("/" + name);
    return count;
}

std::string stored(config::SystemKeys::Key key) {
    return config::Configuration::getInstance()->getByAccount(config::Configuration::kSystemAccount,
                                                              config::SystemKeys::toString(key));
}

// Heartbeats on without a timed one, and the log from "info" on.
pf::Value answer() {
    return pf::Value::dictionary({{"parameters", pf::Value::dictionary({{"sendheartbeats", "true"},
                                                                        {"heartbeatinterval", "0"},
                                                                        {"loglevel", "info"},
                                                                        {"loginterval", "60"}})}});
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool useStub = args.size() == 1 && args[0] == "--stub";
    if (!useStub && args.size() != 2) return fail("usage: vaz_report (--stub | URL CA.pem)");
    char pattern[] = "/tmp/vaz-report-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return fail("no work folder");
    const std::string work = made;
    setenv("VIMMERA_ROOT", (work + "/root").c_str(), 1);
    (void)!std::system(("mkdir -p '" + work + "/root'").c_str());

    const Bytes encryptionKey = vaztest::toolEncryptionKey(), hmacKey = vaztest::toolHmacKey();
    std::unique_ptr<vaztest::ZadoStub> stub;
    std::string url, caFile;
    if (useStub) {
        stub = vaztest::startToolStub(work, "vaz_report");
        if (!stub) return fail("the stand-in did not start");
        for (const char* name : {"ping", "heartbeat", "playdata", "logblob", "authenticationrenewal"})
            stub->script(name, {answer()});
        url = stub->url("");
        caFile = work + "/ca.pem";
    } else {
        url = args[0];
        caFile = args[1];
    }

    auto host = std::make_shared<vaztest::ToolHost>();
    host->caFile = caFile;
    DuzurazHost::setSharedInstance(host);
    (void)crypto::OpenSSLLib::init(Bytes(64, 7));
    int status = 1;
    {
        FastClock clock(5);
        VazLib lib(caFile);
        std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get();
        data->setZadoUrl(url + "/zado/controller");
        std::string account;
        std::shared_ptr<config::DeviceAccounts> accounts = config::DeviceAccounts::instance();
        if (accounts->createAccount(account) != DZErr_OK || accounts->setCurrentAccount(account) != DZErr_OK)
            return fail("no device account");
        const std::string ticket = "TICKET";
        data->setAuthData(Bytes(ticket.begin(), ticket.end()), {"zid", "szid"}, 2000000000);
        data->setDuzurazID({"zid", "szid"});
        crypto::RodoCryptoFactory::setKeys(encryptionKey, hmacKey);
        auto handler = std::make_shared<vaztest::RecordingZadoHandler>();
        if (lib.start(handler) != DZErr_OK) return fail("the library did not start");
        // The service's parameters arrive with the start-up ping; until then the heartbeats are off.
        (void)waitFor([&] { return data->sendHeartbeats(); });

        {
            vaztest::PlaybackDriver playback(handler, 42, "vid", "aud");
            playback.load();
            playback.begin(0);
            playback.resume();  // the end of the first buffering: no heartbeat
            playback.play(2000);
            playback.suspend();
            (void)waitFor([&] { return !stub || postsNamed(stub.get(), "heartbeat") >= 1; });
            playback.play(2000);
            playback.resume();
            (void)waitFor([&] { return !stub || postsNamed(stub.get(), "heartbeat") >= 2; });
            playback.close();
        }
        (void)waitFor([] { return stored(config::SystemKeys::PlaydataQueue).empty(); });
        DURAdiroz::Log::info(DURAdiroz::TRACE_PLAYDATA, "vaz_report: the playback is over");
        // The stop gives the last log upload 5 s: real ones.
        clock.setStep(1);
        (void)lib.stop();

        if (stub) {
            for (const auto& record : stub->records()) {
                std::printf("post %s\n", record.path.substr(record.path.rfind('/') + 1).c_str());
                if (!record.payload.empty() && !record.path.ends_with("/ping"))
                    std::printf("  %s\n", record.payload.c_str());
                for (const std::string& line : record.logLines) std::printf("  %s\n", line.c_str());
            }
        }
        const std::string pd = stored(config::SystemKeys::Playdata);
        const std::string pdq = stored(config::SystemKeys::PlaydataQueue);
        std::printf("PD: %s\nPDQ: %s\n", pd.c_str(), pdq.c_str());
        status = pd.empty() && pdq.empty() ? 0 : 1;
    }
    DuzurazHost::setSharedInstance(nullptr);
    stub.reset();
    (void)!std::system(("rm -rf '" + work + "'").c_str());
    return status;
}
