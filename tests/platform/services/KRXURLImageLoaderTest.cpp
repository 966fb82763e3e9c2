// The network picture loader's redirects, over two servers on loopback: one whose pictures the
// request's check allows, and another it does not.
#include "platform/services/KRXURLImageLoader.h"

#include "platform/foundation/URLError.h"
#include "platform/services/KRXImage.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

vtest::HTTPReply redirectTo(const std::string& location) {
    vtest::HTTPReply reply;
    reply.status = 302;
    reply.headers.emplace_back("Location", location);
    return reply;
}

vtest::HTTPReply picture() {
    const pf::Bytes jpeg = vtest::markedJPEG(32, 24);
    vtest::HTTPReply reply;
    reply.headers.emplace_back("Content-Type", "image/jpeg");
    reply.body.assign(jpeg.begin(), jpeg.end());
    return reply;
}

TEST(KRXURLImageLoaderRedirects, ARequestWithACheckFollowsOnlyTheRedirectsItAllows) {
    vtest::LoopbackHTTPServer elsewhere([](const vtest::HTTPRequestRecord&) { return picture(); });
    const std::string away = elsewhere.url("/picture.jpg");
    vtest::LoopbackHTTPServer own([&](const vtest::HTTPRequestRecord& request) {
        if (request.target == "/moved") return redirectTo("/picture.jpg");
        if (request.target == "/away") return redirectTo(away);
        if (request.target == "/loop") return redirectTo("/loop");
        return picture();
    });
    const std::string ownHost = "127.0.0.1:" + std::to_string(own.port());
    const KRXURLImageRequest::RedirectCheck ownOnly = [ownHost](const pf::URL& target) {
        return target.host() + ":" + std::to_string(target.port()) == ownHost;
    };

    const struct Case {
        const char* what;
        const char* path;
        bool checked;
        bool loads;
        int64_t error;
        size_t elsewhereAsked;
    } cases[] = {
        {"a redirect to the allowed host", "/moved", true, true, 0, 0},
        {"a redirect off the allowed host is refused before it is asked", "/away", true, false,
         pf::PFURLErrorBadServerResponse, 0},
        {"without a check every redirect is followed", "/away", false, true, 0, 1},
        {"a redirect that never ends", "/loop", true, false, pf::PFURLErrorHTTPTooManyRedirects, 0},
    };
    size_t askedBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = pf::make<KRXURLImageRequest>(pf::URL::URLWithString(own.url(c.path)), pf::Value(),
                                                    c.checked ? ownOnly : KRXURLImageRequest::RedirectCheck());
        // Loaded on this thread, as the photo services' workers load them.
        pf::Ref<pf::Error> error;
        pf::Ref<KRXImage> image = KRXURLImageLoader::imageForRequestSynchronously(request, &error);
        EXPECT_EQ(bool(image), c.loads);
        EXPECT_EQ(error ? error->code() : 0, c.error);
        // And handed over on the main queue, as the screens load them.
        std::atomic<bool> done{false};
        pf::Ref<KRXImage> handed;
        pf::Ref<pf::Error> handedError;
        (void)KRXURLImageLoader::sharedInstance()->loadImageForObjectSizeCropCompletionHandler(
            request, {16, 12}, false,
            [&](pf::Ref<KRXImage> loaded, std::optional<std::string>, std::optional<pf::Date>, pf::Ref<pf::Error> failure) {
                handed = loaded;
                handedError = failure;
                done = true;
            });
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return done.load(); }));
        EXPECT_EQ(bool(handed), c.loads);
        EXPECT_EQ(handedError ? handedError->code() : 0, c.error);
        EXPECT_EQ(elsewhere.requestCount() - askedBefore, 2 * c.elsewhereAsked);
        askedBefore = elsewhere.requestCount();
    }
}

}  // namespace
