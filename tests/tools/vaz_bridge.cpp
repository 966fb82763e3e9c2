// vaz_bridge QUERY...: launches the Duzuraz bridge against the control service's stand-in (started
// here on 127.0.0.1, with a CA of its own) in a fresh box root, sends each argument as one decoded
// request, and prints on standard output every JSON text the facade would receive, followed by each
// request's own reply, and on standard error every log line. Exit 0 when every request was
// answered without the error response, 1 when one was not, 2 when the bridge did not start.
#include "vaz/app/velorn/VelornEventConnection.h"
#include "vaz/app/velorn/ZUDVelorn.h"
#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDApplication.h"
#include "vaz/app/zud/formatters/Formatter.h"
#include "vaz/app/zud/formatters/JSONFormatter.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include "tests/vaz/support/ToolHost.h"

#include "platform/foundation/NotificationCenter.h"
#include "VimmeraBuildPaths.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Guards standard output and standard error together, since replies, facade texts and log lines
// may come from different threads. It isn't recursive: code that holds it must not log or send a
// request.
std::mutex sOutput;

// `url` and `caFile` must be filled in before the host is made the shared instance, as the bridge
// reads its settings from there.
struct BridgeHost : vaztest::ToolHost {
    std::string zadoServerUrl() const override { return url; }
    void objectsync() override { connection.attach(); }
    void cleanup() override { connection.detach(); }
    void writeResponse(std::string json) override {
        std::lock_guard guard(sOutput);
        std::printf("%s\n", json.c_str());
        // Flushed per text, so a reader on a pipe gets each one at once.
        std::fflush(stdout);
    }
    std::string url;
    duzuraz::zud::VelornFacadeConnectionSlot connection;
};

// Registered exactly as long as it lives. main declares it first in its block, so it is destroyed
// last and still receives what the application logs while shutting down.
struct ErrorSink : duzuraz::DURAdiroz::Log::Sink {
    ErrorSink() { add(this); }
    ~ErrorSink() override { remove(this); }
    void receive(const duzuraz::DURAdiroz::Log::Message& message) override {
        std::lock_guard guard(sOutput);
        std::fprintf(stderr, "%s: %s\n", message.traceArea && message.traceArea->name ? message.traceArea->name : "",
                     message.text.c_str());
    }
};

// The stand-in, in its own folder; its port appears in FOLDER/port once it serves.
pid_t startStub(const std::string& folder, int& port) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output carries JSON alone.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execlp("python3", "python3", VAZ_ZADO_STUB_SCRIPT, "--dir", folder.c_str(), static_cast<char*>(nullptr));
        // Reached only when python3 could not be run. _exit leaves the child without running the
        // parent's exit handlers or flushing its copied output buffers.
        _exit(127);
    }
    // Tries 20000 times with 1 ms between, so at least 20 s. A port that is absent or not yet
    // readable as a positive number means another try; a failed fork skips the loop and gives -1.
    for (int i = 0; i < 20000 && pid > 0; ++i) {
        std::ifstream file(folder + "/port");
        if (file >> port && port > 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/vaz-bridge-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 2;
    const std::string work = made;
    const std::string stubFolder = work + "/stub";
    (void)!std::system(("mkdir -p '" + stubFolder + "' '" + work + "/root'").c_str());
    setenv("VIMMERA_ROOT", (work + "/root").c_str(), 1);

    int port = 0;
    const pid_t stub = startStub(stubFolder, port);
    if (stub <= 0) {
        std::fprintf(stderr, "the control service's stand-in did not start\n");
        return 2;
    }
    auto host = std::make_shared<BridgeHost>();
    host->caFile = stubFolder + "/ca.pem";
    host->url = "https://127.0.0.1:" + std::to_string(port) + "/zado/controller";
    duzuraz::DuzurazHost::setSharedInstance(host);

    int status = 0;
    {
        ErrorSink sink;
        std::mutex startMutex;
        std::condition_variable started;
        bool up = false;
        // Added before launch, so a notification posted during the launch isn't missed. The block
        // refers to locals of this scope, so the observer is removed before they go away.
        pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "DuzurazDidStartVizoNotification", nullptr, nullptr, [&](pf::Notification*) {
                duzuraz::zud::ZUDVelorn::init();
                // `up` is set after init and under the mutex: the waiter can't miss the wake-up,
                // and no request is sent before init has finished.
                std::lock_guard guard(startMutex);
                up = true;
                started.notify_all();
            });
        duzuraz::zud::ZUDApplication application;
        bool launched = application.launch();
        if (launched) {
            std::unique_lock guard(startMutex);
            // Returns at once if the notification already came. After 30 s without it the result
            // is false, and the run ends with status 2.
            launched = started.wait_for(guard, std::chrono::seconds(30), [&] { return up; });
        }
        if (!launched) {
            status = 2;
        } else {
            // One error reply sets the status to 1 for good, but the remaining requests are still
            // sent. Without arguments the run only checks that the bridge starts.
            for (int i = 1; i < argc; ++i) {
                duzuraz::zud::StringMap arguments;
                (void)arguments.setQuery(argv[i], true);
                const duzuraz::zud::Response reply = duzuraz::zud::ZUD::instance()->send(duzuraz::zud::Request(&arguments));
                if (reply.isError()) status = 1;
                const std::string text = duzuraz::zud::JSONFormatter().format(
                    duzuraz::zud::Variant(duzuraz::zud::Formatter::createVariant(reply)));
                // Taken only after send has returned: writeResponse and the log sink lock the same
                // mutex and would block while the request runs.
                std::lock_guard output(sOutput);
                std::printf("%s\n", text.c_str());
                std::fflush(stdout);
            }
        }
        application.shutdownServer();
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    }
    // Done after the block has destroyed the application, which may use the host until then.
    duzuraz::DuzurazHost::setSharedInstance(nullptr);
    kill(stub, SIGTERM);
    waitpid(stub, nullptr, 0);
    (void)!std::system(("rm -rf '" + work + "'").c_str());
    return status;
}
