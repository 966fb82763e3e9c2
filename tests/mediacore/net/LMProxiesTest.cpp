/*
 * Checks which proxy a request gets and that the HTTP client then uses or skips it as told. The
 * first tests hand a settings value straight to LMProxyCopyForURL and compare the answer, where
 * null stands for a direct connection. The later ones put real loopback servers behind the choice
 * and judge by what reached them. The settings override, the script time limit, the extra trust
 * anchor and the http_proxy variable outlive a single test, so a test that changes one sets it
 * again at its end.
 */
#include "mediacore/net/LMProxies.h"

#include "mediacore/net/LMHTTPClient.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/ProxySettings.h"
#include "platform/foundation/URL.h"
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>

namespace ps = pf::ProxySettings;

namespace {

pf::Ref<pf::HTTPMessage> requestFor(const std::string& url) { return pf::HTTPMessage::createRequest("GET", url); }

// Returns a file URL for the script. The temporary stream is closed at the end of its statement,
// so the text is on disk before the URL is handed out. Writing the same name again replaces the
// old text.
std::string writeScript(const vtest::TestRoot& root, const std::string& name, const std::string& body) {
    std::string path = root.path() + "/" + name;
    std::ofstream(path) << body;
    return "file://" + path;
}

pf::Value pacSettings(const std::string& url) {
    return pf::Value::dictionary({{ps::kAutoConfigEnable, 1}, {ps::kAutoConfigURLString, url}});
}

// Binds to port 0 so that the kernel picks an unused port, then closes the socket and returns the
// number. Nothing holds the port afterwards: connections to it are refused until someone listens
// there. One caller starts a proxy on it, another uses it as a dead address.
int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in = {};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&in), sizeof(in));
    socklen_t length = sizeof(in);
    getsockname(s, reinterpret_cast<sockaddr*>(&in), &length);
    close(s);
    return ntohs(in.sin_port);
}

// Makes one connection attempt. Loopback refuses at once when nobody listens, which makes this
// cheap enough to poll with.
bool accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in = {};
    in.sin_family = AF_INET;
    in.sin_port = htons(uint16_t(port));
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == 0;
    close(s);
    return ok;
}

// tinyproxy in the foreground with a configuration of the test's own.
class Tinyproxy {
public:
    // The log path and port are initialised before the body runs, since the configuration text
    // needs both.
    explicit Tinyproxy(const std::string& folder) : _log(folder + "/tinyproxy.log"), _port(freePort()) {
        std::string config = folder + "/tinyproxy.conf";
        // The configuration is complete on disk before the fork, as the temporary stream closes
        // with this statement.
        std::ofstream(config) << "Port " << _port << "\nListen 127.0.0.1\nTimeout 30\nLogFile \"" << _log
                              << "\"\nLogLevel Info\nMaxClients 8\nAllow 127.0.0.1\n";
        _pid = fork();
        if (_pid == 0) {
            execlp("tinyproxy", "tinyproxy", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
            // Reached only when the program could not be started. _exit ends the child without
            // running the exit handlers or flushing the buffers it inherited from the test
            // process.
            _exit(127);
        }
        // Polls for at most 500 times 10 ms, about 5 seconds. Giving up is silent, so the test
        // asks accepts() once more before it relies on the proxy.
        for (int i = 0; i < 500 && !accepts(_port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Waiting for the child after the signal reaps it and makes sure it has stopped using the
    // test's folder, whose TestRoot is declared earlier and so is destroyed later.
    ~Tinyproxy() {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
    }
    int port() const { return _port; }
    std::string log() const {
        std::ifstream in(_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string _log;
    int _port;
    pid_t _pid = -1;
};

}  // namespace

TEST(LMProxies, AutoConfigurationScriptsAnswerTheFirstProxy) {
    vtest::TestRoot root;
    auto request = requestFor("http://example.invalid/page");
    struct Case { std::string script; pf::Value expected; } cases[] = {
        {"function FindProxyForURL(u, h) { return 'DIRECT; PROXY 127.0.0.1:3128'; }", pf::Value("http://127.0.0.1:3128")},
        {"function FindProxyForURL(u, h) { return 'DIRECT; DIRECT'; }", pf::Value()},
        {"function FindProxyForURL(u, h) { return 'SOCKS socks.invalid'; }", pf::Value("socks5://socks.invalid:1080")},
        {"function FindProxyForURL(u, h) { return shExpMatch(h, '*.invalid') && isPlainHostName('a') ? "
         "'HTTPS p.invalid:8443' : 'DIRECT'; }", pf::Value("https://p.invalid:8443")},
        {"function FindProxyForURL(u, h) { throw 1; }", pf::Value()},
        {"not a script", pf::Value()},
    };
    for (const Case& c : cases) {
        // The same name is rewritten for each case, so the URL stays equal while the script
        // changes. An answer remembered by URL alone would fail from the second case on.
        std::string url = writeScript(root, "proxy.pac", c.script);
        EXPECT_EQ(LMProxyCopyForURL(request.get(), pacSettings(url)), c.expected) << c.script;
    }
    // Only scripts the box keeps itself, or fetched over checked https.
    std::string outside = "file:///etc/hostname";
    EXPECT_TRUE(LMProxyCopyForURL(request.get(), pacSettings(outside)).isNull());
    EXPECT_TRUE(LMProxyCopyForURL(request.get(), pacSettings("http://127.0.0.1:1/proxy.pac")).isNull());
}

TEST(LMProxies, ALoopingScriptGoesDirectAfterTheLimit) {
    vtest::TestRoot root;
    // Lowered so that the endless loop is cut off quickly. The lookup has to return null rather
    // than hang or report a proxy.
    ps::setExecutionLimitForTesting(0.3);
    std::string url = writeScript(root, "loop.pac", "function FindProxyForURL(u, h) { for (;;) {} }");
    auto request = requestFor("http://example.invalid/");
    EXPECT_TRUE(LMProxyCopyForURL(request.get(), pacSettings(url)).isNull());
    ps::setExecutionLimitForTesting(5);
}

TEST(LMProxies, SettingsEntriesAndExceptions) {
    // Only an entry for plain http is present, which is why the https request below goes direct.
    pf::Value settings = pf::Value::dictionary({{ps::kHTTPEnable, 1}, {ps::kHTTPProxy, "proxy.invalid"},
                                                {ps::kHTTPPort, 8080}, {ps::kExceptionsList, pf::Value::array({"local.test"})}});
    EXPECT_EQ(LMProxyCopyForURL(requestFor("http://a.example/").get(), settings), pf::Value("http://proxy.invalid:8080"));
    // The exception "local.test" also covers names below it, here x.local.test.
    EXPECT_TRUE(LMProxyCopyForURL(requestFor("http://x.local.test/").get(), settings).isNull());
    EXPECT_TRUE(LMProxyCopyForURL(requestFor("https://a.example/").get(), settings).isNull());
    EXPECT_TRUE(LMProxyCopyForURL(nullptr, settings).isNull());
    EXPECT_FALSE(LMProxyNoneConfigured(settings));
    // An automatic configuration counts as a configured proxy by its settings alone; the script
    // named here is never written.
    EXPECT_FALSE(LMProxyNoneConfigured(pacSettings("file:///x.pac")));
    EXPECT_TRUE(LMProxyNoneConfigured(pf::Value()));
    // A host and port do not count while the enable value is 0.
    EXPECT_TRUE(LMProxyNoneConfigured(pf::Value::dictionary({{ps::kHTTPEnable, 0}, {ps::kHTTPProxy, "p"}, {ps::kHTTPPort, 1}})));
    EXPECT_EQ(LMURLCopyOrigin(pf::URL::URLWithString("http://h:81/a/b?q")), "http://h:81/a/b");
}

TEST(LMProxies, RequestsGoThroughTheConfiguredProxy) {
    vtest::TestRoot root;
    ASSERT_EQ(LMHTTPInitialize(), 0);
    Tinyproxy proxy(root.path());
    ASSERT_TRUE(accepts(proxy.port())) << "tinyproxy did not start";
    // The reply is the same for both paths, so the body proves only that an answer came. Which way
    // it travelled is read from the proxy's log afterwards.
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.body = "through";
        return reply;
    });
    ps::setSettingsForTesting(pf::Value::dictionary(
        {{ps::kHTTPEnable, 1}, {ps::kHTTPProxy, "127.0.0.1"}, {ps::kHTTPPort, proxy.port()}}));
    // The first pass sends /proxied with no flags, the second sends /direct with bit 3 set. The
    // different paths keep the two apart in the log.
    for (uint32_t callerFlags : {0u, 0x8u}) {  // caller bit 3: no system proxy
        LMHTTPClient* client = nullptr;
        ASSERT_EQ(LMHTTPClientCreate(&client, 1), 0);
        struct Outcome { std::promise<OSStatus> status; pf::Ref<pf::HTTPMessage> response; } outcome;
        std::string path = callerFlags ? "/direct" : "/proxied";
        // The callback is a plain function pointer and cannot capture, so the outcome travels as
        // refCon. It has to stay alive until the callback has run, which the blocking get() below
        // ensures.
        ASSERT_EQ(LMHTTPClientEnqueue(client, requestFor(server.url(path)).get(), callerFlags, 10, &outcome.response,
                                      nullptr, nullptr, [](OSStatus status, void* refCon) {
                                          static_cast<Outcome*>(refCon)->status.set_value(status);
                                      }, &outcome), 0);
        EXPECT_EQ(outcome.status.get_future().get(), 0);
        ASSERT_NE(outcome.response, nullptr);
        EXPECT_EQ(std::string(outcome.response->body().begin(), outcome.response->body().end()), "through");
        LMHTTPClientDispose(client);
    }
    ps::setSettingsForTesting(std::nullopt);
    std::string log = proxy.log();
    // A client talking to a proxy names the absolute URL in its request line, so the full server
    // URL is expected in the log. The direct request must leave no trace there.
    EXPECT_NE(log.find(server.url("/proxied")), std::string::npos) << log;
    EXPECT_EQ(log.find("/direct"), std::string::npos) << log;
}

TEST(LMProxies, ScriptsComeOnlyFromCheckedHTTPSAnswersOf2xx) {
    vtest::TestRoot root;
    std::string script = "function FindProxyForURL(u, h) { return 'PROXY 127.0.0.1:3128'; }";
    // Both locations send the same script and differ only in status, 200 against 404, so a null
    // answer for the second can be put down to the status.
    vtest::TestNginx nginx(root.path(), "  location /proxy.pac { default_type text/plain; return 200 \"" + script +
                                            "\"; }\n  location /gone.pac { default_type text/plain; return 404 \"" +
                                            script + "\"; }");
    ASSERT_TRUE(nginx.isRunning()) << "nginx did not start";
    auto request = requestFor("http://example.invalid/");
    EXPECT_TRUE(LMProxyCopyForURL(request.get(), pacSettings(nginx.url("/proxy.pac"))).isNull());  // not trusted yet
    LMHTTPSetExtraTrustAnchorFile(nginx.certificate());
    // The URL that failed above now succeeds, so the earlier failure was not remembered. Only the
    // trust anchor has changed in between.
    EXPECT_EQ(LMProxyCopyForURL(request.get(), pacSettings(nginx.url("/proxy.pac"))), pf::Value("http://127.0.0.1:3128"));
    EXPECT_TRUE(LMProxyCopyForURL(request.get(), pacSettings(nginx.url("/gone.pac"))).isNull());
    LMHTTPSetExtraTrustAnchorFile("");
}

TEST(LMProxies, NoSystemProxyMeansDirectWhateverTheEnvironmentSays) {
    vtest::TestRoot root;
    ASSERT_EQ(LMHTTPInitialize(), 0);
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.body = "direct";
        return reply;
    });
    // A port that was just released, so a request sent through this proxy fails to connect.
    std::string dead = "http://127.0.0.1:" + std::to_string(freePort());
    setenv("http_proxy", dead.c_str(), 1);
    // Confirms that the variable has reached the system settings before any request is sent. The
    // text after the last colon is the port number.
    EXPECT_EQ(ps::systemProxySettings()[ps::kHTTPPort].intValue(), std::stoi(dead.substr(dead.rfind(':') + 1)));
    struct Outcome { std::promise<OSStatus> status; pf::Ref<pf::HTTPMessage> response; };
    // Sends one request with a client of its own and waits for the result. The outcome is local to
    // the call, so the wait must come before the return.
    auto send = [&](uint32_t callerFlags) {
        LMHTTPClient* client = nullptr;
        EXPECT_EQ(LMHTTPClientCreate(&client, 1), 0);
        Outcome outcome;
        EXPECT_EQ(LMHTTPClientEnqueue(client, requestFor(server.url("/")).get(), callerFlags, 10, &outcome.response,
                                      nullptr, nullptr, [](OSStatus status, void* refCon) {
                                          static_cast<Outcome*>(refCon)->status.set_value(status);
                                      }, &outcome), 0);
        OSStatus status = outcome.status.get_future().get();
        LMHTTPClientDispose(client);
        return status;
    };
    EXPECT_NE(send(0), 0);    // through the proxy that is not there
    EXPECT_EQ(send(0x8), 0);  // caller bit 3: no system proxy
    unsetenv("http_proxy");
    // One request for two sends: the failed one did not fall back to a direct connection.
    EXPECT_EQ(server.requestCount(), 1u);
}
