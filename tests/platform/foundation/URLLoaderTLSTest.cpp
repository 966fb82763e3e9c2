/*
 * Loads over HTTPS from a local server with a self-signed certificate and checks that the load
 * ends in an untrusted-certificate error, with neither data nor a response.
 */
#include "platform/base/Error.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "tests/support/SelfSignedTLSServer.h"

#include <gtest/gtest.h>

using vtest::SelfSignedTLSServer;

TEST(URLLoaderTLS, RefusesAServerWhoseCertificateNoStoreTrusts) {
    SelfSignedTLSServer server;
    auto loader = pf::make<pf::URLLoader>(nullptr, nullptr);
    pf::URLRequest request(pf::URL::URLWithString("https://127.0.0.1:" + std::to_string(server.port()) + "/"));
    // Bounds the wait: a handshake that stalls would end as a timeout, whose code fails the last
    // check.
    request.setTimeoutInterval(10);
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> data = loader->sendSynchronousRequest(request, &response, &error);
    EXPECT_FALSE(data);
    EXPECT_FALSE(response);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::PFURLErrorServerCertificateUntrusted);
}
