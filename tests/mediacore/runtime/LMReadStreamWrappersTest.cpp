/*
 * Runs the HTTP stream and bundle wrappers over null arguments, a redirect, stream properties and
 * a folder bundle. Loads go to a loopback server whose handler chooses its reply by request
 * target. A stream is created from a request, given its properties, opened, and then read by
 * waiting for an event and taking what is there, until its status says to stop. The statuses seen
 * are 0 before opening, 5 once the body is read, 6 after closing and 7 for a missing stream.
 */
#include "mediacore/runtime/LMReadStreamWrappers.h"

#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using vtest::HTTPReply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;

TEST(LMReadStreamWrappers, MissingStreamsGiveTheirFixedAnswers) {
    uint8_t buffer[4] = {};
    EXPECT_FALSE(LMPFReadStreamCreateForHTTPRequest(nullptr));
    EXPECT_EQ(LMPFReadStreamGetStatus(nullptr), 7);
    EXPECT_EQ(LMPFReadStreamRead(nullptr, buffer, 4), -1);
    EXPECT_FALSE(LMPFReadStreamCopyError(nullptr));
    EXPECT_FALSE(LMPFReadStreamOpen(nullptr));
    EXPECT_FALSE(LMPFReadStreamHasBytesAvailable(nullptr));
    EXPECT_FALSE(LMPFReadStreamSetClient(nullptr, 0xFF, [](pf::HTTPReadStream&, pf::ReadStreamEvent) {}));
    EXPECT_FALSE(LMPFReadStreamCopyResponseHeader(nullptr));
    LMPFReadStreamScheduleWithRunLoop(nullptr, pf::RunLoop::main());
    LMPFReadStreamUnscheduleFromRunLoop(nullptr, pf::RunLoop::main().get());
    EXPECT_TRUE(LMPFReadStreamCopyFinalURL(nullptr).isNull());
    LMPFReadStreamClose(nullptr);

    // A real stream read into no buffer answers like a missing one.
    auto request = LMPFHTTPMessageCreateRequest(pf::Value("GET"), pf::URL::URLWithString("http://127.0.0.1:1/"),
                                                pf::Value("HTTP/1.1"));
    // The stream is created but never opened, so the test needs no listener on port 1.
    auto stream = LMPFReadStreamCreateForHTTPRequest(request.get());
    ASSERT_TRUE(stream);
    EXPECT_EQ(LMPFReadStreamGetStatus(stream.get()), 0);
    EXPECT_EQ(LMPFReadStreamRead(stream.get(), nullptr, 4), -1);
}

TEST(LMReadStreamWrappers, ReadABodyAndItsFinalURLAfterARedirect) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/moved") {
            reply.status = 302;
            // A relative location, which the loader has to resolve against the address of the
            // first request.
            reply.headers = {{"Location", "/here"}};
        } else {
            // The body names the target it was served for, so the text read shows which request
            // was answered last.
            reply.body = "payload of " + r.target;
        }
        return reply;
    });
    auto request = LMPFHTTPMessageCreateRequest(pf::Value("GET"), pf::URL::URLWithString(server.url("/moved")),
                                                pf::Value("HTTP/1.1"));
    auto stream = LMPFReadStreamCreateForHTTPRequest(request.get());
    ASSERT_TRUE(stream);
    ASSERT_TRUE(LMPFReadStreamOpen(stream.get()));
    std::string body;
    // Smaller than the 16-byte body on purpose, so it takes at least four reads, such as 5, 5, 5
    // and 1, and the pieces must join up in order.
    uint8_t buffer[5];
    while (LMPFReadStreamGetStatus(stream.get()) != 5 && LMPFReadStreamGetStatus(stream.get()) != 7) {
        // Five seconds without an event ends the loop, so a stalled load fails the checks below
        // instead of hanging the test.
        if (!stream->waitForEvent(5.0)) break;
        int64_t n = LMPFReadStreamRead(stream.get(), buffer, sizeof buffer);
        // Zero is let through: it adds nothing to the body, and the loop looks at the status
        // again.
        ASSERT_GE(n, 0);
        body.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    EXPECT_EQ(body, "payload of /here");
    EXPECT_EQ(LMPFReadStreamGetStatus(stream.get()), 5);
    EXPECT_FALSE(LMPFReadStreamCopyError(stream.get()));
    // Both the final URL and the response header belong to the last hop, so the status is 200 and
    // not the 302 that came first.
    EXPECT_EQ(LMPFReadStreamCopyFinalURL(stream.get()).absoluteString(), server.url("/here"));
    EXPECT_EQ(LMPFHTTPMessageGetResponseStatusCode(LMPFReadStreamCopyResponseHeader(stream.get()).get()), 200);
    LMPFReadStreamClose(stream.get());
    EXPECT_EQ(LMPFReadStreamGetStatus(stream.get()), 6);
}

namespace {

// Reads the whole body; the stream's final status is left for the caller.
std::string readBody(pf::HTTPReadStream* stream) {
    std::string body;
    uint8_t buffer[64];
    while (LMPFReadStreamGetStatus(stream) != 5 && LMPFReadStreamGetStatus(stream) != 7) {
        if (!stream->waitForEvent(5.0)) break;
        int64_t n = LMPFReadStreamRead(stream, buffer, sizeof buffer);
        // A gtest ASSERT cannot be used here, because it needs a function that returns void.
        if (n < 0) break;
        body.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    return body;
}

// The local reference to the request ends with this function, so the stream has to keep what it
// needs from it. The result is not opened yet, which leaves room to set properties.
pf::Ref<pf::HTTPReadStream> streamFor(const std::string& url) {
    auto request = LMPFHTTPMessageCreateRequest(pf::Value("GET"), pf::URL::URLWithString(url), pf::Value("HTTP/1.1"));
    return LMPFReadStreamCreateForHTTPRequest(request.get());
}

}  // namespace

// A caller that follows redirects itself turns the loader's off and sees the 3xx; a proxy named
// on the stream carries the request; properties are checked and fixed once the stream opens.
TEST(LMReadStreamWrappers, PropertiesSteerTheLoad) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/moved") {
            reply.status = 302;
            reply.headers = {{"Location", "/here"}};
            // The redirect carries a body of its own, so reading "see /here" proves that the 302
            // itself was delivered.
            reply.body = "see /here";
        } else {
            reply.body = "payload of " + r.target;
        }
        return reply;
    });
    auto stream = streamFor(server.url("/moved"));
    ASSERT_TRUE(stream);
    const pf::Value redirects(pf::kPFReadStreamPropertyFollowsRedirects);
    // Following redirects is the default, so a caller who wants the 3xx must turn it off before
    // opening.
    EXPECT_TRUE(LMPFReadStreamCopyProperty(stream.get(), redirects).boolValue());
    ASSERT_TRUE(LMPFReadStreamSetProperty(stream.get(), redirects, pf::Value(false)));
    ASSERT_TRUE(LMPFReadStreamSetProperty(stream.get(), pf::Value(pf::kPFReadStreamPropertyLargeDownload), pf::Value(true)));
    ASSERT_TRUE(LMPFReadStreamOpen(stream.get()));
    EXPECT_EQ(readBody(stream.get()), "see /here");
    EXPECT_EQ(LMPFHTTPMessageGetResponseStatusCode(LMPFReadStreamCopyResponseHeader(stream.get()).get()), 302);
    // A single request means that the Location was not fetched behind the caller's back.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(LMPFReadStreamSetProperty(stream.get(), redirects, pf::Value(true)));  // open: too late
    EXPECT_TRUE(LMPFReadStreamCopyProperty(stream.get(), pf::Value(pf::kPFReadStreamPropertyLargeDownload)).boolValue());

    // The proxy gets the request for a host that exists nowhere, in absolute form.
    auto proxied = streamFor("http://media.example.invalid/song");
    const pf::Value proxyKey(pf::kPFReadStreamPropertyHTTPProxy);
    // The loopback server plays the proxy. The dictionary needs both a host and an integer port.
    pf::Value proxy = pf::Value::dictionary({{"Host", "127.0.0.1"}, {"Port", int64_t(server.port())}});
    struct Refused {
        const char* why;
        pf::Value value;
    };
    // Each refusal must leave the stream usable, since the valid proxy is set on the same stream
    // afterwards. 70000 is refused because TCP ports end at 65535.
    for (const auto& bad : {Refused{"no port", pf::Value::dictionary({{"Host", "127.0.0.1"}})},
                            Refused{"a host with a path", pf::Value::dictionary({{"Host", "h/x"}, {"Port", int64_t(80)}})},
                            Refused{"a port out of range", pf::Value::dictionary({{"Host", "h"}, {"Port", int64_t(70000)}})},
                            Refused{"not a dictionary", pf::Value("127.0.0.1:80")}})
        EXPECT_FALSE(LMPFReadStreamSetProperty(proxied.get(), proxyKey, bad.value)) << bad.why;
    EXPECT_FALSE(LMPFReadStreamSetProperty(proxied.get(), pf::Value("NoSuchProperty"), pf::Value(true)));
    ASSERT_TRUE(LMPFReadStreamSetProperty(proxied.get(), proxyKey, proxy));
    EXPECT_EQ(LMPFReadStreamCopyProperty(proxied.get(), proxyKey), proxy);
    ASSERT_TRUE(LMPFReadStreamOpen(proxied.get()));
    // The server echoes the target it received, here the full URL, as a proxy request carries it.
    // Names under ".invalid" never resolve, so a direct connection could not have given this body.
    EXPECT_EQ(readBody(proxied.get()), "payload of http://media.example.invalid/song");
    EXPECT_TRUE(LMPFReadStreamCopyProperty(nullptr, proxyKey).isNull());
    EXPECT_FALSE(LMPFReadStreamSetProperty(nullptr, proxyKey, proxy));
}

TEST(LMBundleWrappers, ResourcesOfAFolderBundle) {
    vtest::TestRoot root;
    std::string folder = root.path() + "/Plug.bundle";
    ASSERT_TRUE(pf::createDirectory(folder + "/Resources", true));
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the bundle is looked at.
    std::ofstream(folder + "/Resources/icon.png") << "png";
    auto bundle = LMPFBundleCreate(pf::URL::fileURLWithPath(folder));
    ASSERT_TRUE(bundle);
    // The name and the type are joined with a dot and looked up in the given subfolder: "icon" and
    // "png" in "Resources" become Resources/icon.png.
    pf::URL icon = LMPFBundleCopyResourceURL(bundle.get(), pf::Value("icon"), pf::Value("png"), pf::Value("Resources"));
    EXPECT_EQ(icon.path(), folder + "/Resources/icon.png");
    EXPECT_TRUE(LMPFBundleCopyResourceURL(bundle.get(), pf::Value("missing"), pf::Value("png"), pf::Value()).isNull());
    EXPECT_TRUE(LMPFBundleCopyResourceURL(bundle.get(), pf::Value("../icon"), pf::Value("png"), pf::Value()).isNull());
    EXPECT_TRUE(LMPFBundleCopyResourceURL(nullptr, pf::Value("icon"), pf::Value("png"), pf::Value()).isNull());
    EXPECT_FALSE(LMPFBundleCreate(pf::URL::fileURLWithPath(root.path() + "/none")));
    // A bundle has to be a folder on disk, so a URL that is not a file URL gives no bundle, just
    // like a missing folder.
    EXPECT_FALSE(LMPFBundleCreate(pf::URL::URLWithString("http://127.0.0.1/x.bundle")));
}
