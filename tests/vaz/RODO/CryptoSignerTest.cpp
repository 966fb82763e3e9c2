#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/RODO/CryptoSignerECCLink.h"
#include "vaz/vurozu-core/src/RODO/CryptoSignerHmac.h"
#include "vaz/vurozu-core/src/RODO/CryptoSignerPK.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"
#include "vaz/vurozu-device/velorn/DeviceCredentials.h"

#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/RODO/SignerTestSupport.h"

#include <thread>

using namespace duzuraz;
using namespace duzuraz::crypto;
using duzuraz::http::IHttpStream;
using rodotest::bytesOf;
using rodotest::fromHex;
using rodotest::run;

using vaztest::DeviceIdentity;

namespace {

constexpr char kHelloEmptyKeyHmac[] = "Q1KybjP+DXaaiSKmuikAQQnwFojiasyebLNH5aWvxNo=";
constexpr char kEsn[] = "TIVO6F8-0123456789";

class CryptoSigner : public vaztest::CryptoFixture {
protected:
    struct Signed {
        bool result = false;
        std::vector<std::string> headers;
    };
    static Signed sign(ICryptoSigner& signer, const std::string& data) {
        IHttpStream::Request request;
        Signed out;
        out.result = signer.sign(data, request);
        out.headers = request.headers;
        return out;
    }
    std::string hmacLine(const Bytes& key, const std::string& data) {
        return "X-HMAC: " + vaztest::opensslHmac(key, data, root.path());
    }
    void setCredentials(const device::DeviceCredentials& credentials) {
        device::DeviceCredentials::setForTesting(credentials);
    }
    ~CryptoSigner() override { device::DeviceCredentials::clear(); }

    const Bytes key16 = fromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes key32 = fromHex("101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f");
};

TEST_F(CryptoSigner, BoxWithoutTicketSignsUnderEmptyKeyAndHasNoCipher) {
    device().setDeviceModelForTesting(true, "M");
    auto [cipher, signer] = RodoCryptoFactory::cryptContext(2, {}, {}, {});
    EXPECT_FALSE(cipher);
    ASSERT_TRUE(dynamic_cast<CryptoSignerHmac*>(signer.get()));
    Signed out = sign(*signer, "hello");
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.headers, (std::vector<std::string>{"X-DeviceModel: M", std::string("X-HMAC: ") + kHelloEmptyKeyHmac}));

    device().setDeviceModelForTesting(false, "");
    EXPECT_EQ(sign(*RodoCryptoFactory::cryptContext(2, {}, {}, {}).second, "hello").headers,
              (std::vector<std::string>{std::string("X-HMAC: ") + kHelloEmptyKeyHmac}));
    EXPECT_FALSE(RodoCryptoFactory::cryptContext(1, {}, {}, {}).first);
    EXPECT_FALSE(RodoCryptoFactory::cryptContext(3, bytesOf("T"), key16, key32).first);
    EXPECT_TRUE(dynamic_cast<rodo::NullCipher*>(RodoCryptoFactory::cryptContext(0, {}, {}, {}).first.get()));
}

// An HMAC under an empty key proves nothing: only a reply over TLS checked against the
// library's own CA file is believed, and the value must still match exactly.
TEST_F(CryptoSigner, EmptyKeyReplyIsBelievedOnlyOverPinnedTls) {
    auto handler = [](const vtest::HTTPRequestRecord& request) {
        std::string value = kHelloEmptyKeyHmac;
        if (request.target == "/case")
            for (char& c : value) c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
        return vaztest::reply(200, "hello", {{"X-HMAC", value}});
    };
    auto& ca = vaztest::HttpTestCA::shared();
    auto tls = ca.server("good", handler);
    vtest::LoopbackHTTPServer plain(handler);
    ASSERT_EQ(http::HttpLib::init(ca.rootFile()), DZErr_OK);

    auto fetched = [&](const std::string& url) {
        std::shared_ptr<IHttpStream> stream = http::HttpLib::getStream(false);
        IHttpStream::Request request;
        request.url = url;
        request.rangeStart = -1;
        EXPECT_TRUE(stream->open(request)) << url;
        std::string body(16, '\0');
        stream->read(body.data(), static_cast<std::streamsize>(body.size()));
        body.resize(static_cast<size_t>(stream->gcount()));
        EXPECT_EQ(body, "hello");
        return stream;
    };
    std::shared_ptr<ICryptoSigner> signer = RodoCryptoFactory::cryptContext(2, {}, {}, {}).second;
    auto overTls = fetched(tls->url("/good"));
    EXPECT_TRUE(signer->verify("hello", *overTls));
    EXPECT_FALSE(signer->verify("hellp", *overTls));
    EXPECT_FALSE(signer->verify("hello", *fetched(tls->url("/case"))));
    EXPECT_FALSE(signer->verify("hello", *fetched(plain.url("/good"))));

    const std::map<std::string, std::vector<std::string>> good{{"X-HMAC", {kHelloEmptyKeyHmac}}};
    vaztest::ReplyStream tlsDouble("https://zado.example/controller", good);
    EXPECT_TRUE(signer->verify("hello", tlsDouble));
    vaztest::ReplyStream noHeader("https://zado.example/controller", {});
    EXPECT_FALSE(signer->verify("hello", noHeader));
    http::HttpLib::cleanup();
    ASSERT_EQ(http::HttpLib::init(""), DZErr_OK);
    EXPECT_FALSE(signer->verify("hello", tlsDouble)) << "https with libcurl's own CA store is not pinned";
}

TEST_F(CryptoSigner, TicketSignsWithAccountKeysUnlessKeysArePassed) {
    const Bytes otherKey16 = fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    const Bytes otherKey32(32, 0x42);
    RodoCryptoFactory::setKeys(key16, key32);

    auto [cipher, signer] = RodoCryptoFactory::cryptContext(2, bytesOf("T"), {}, {});
    ASSERT_TRUE(cipher);
    EXPECT_TRUE(encryptsWith(*cipher, key16));
    EXPECT_EQ(sign(*signer, "<msg/>").headers,
              (std::vector<std::string>{"X-AuthenticationType: CTicket", "X-CTicket: T", hmacLine(key32, "<msg/>")}));

    auto passed = RodoCryptoFactory::cryptContext(1, bytesOf("T"), otherKey16, otherKey32);
    ASSERT_TRUE(passed.first);
    EXPECT_EQ(passed.first->spec(), 1);
    EXPECT_TRUE(encryptsWith(*passed.first, otherKey16));
    EXPECT_EQ(sign(*passed.second, "<msg/>").headers.back(), hmacLine(otherKey32, "<msg/>"));

    // A ticket is outside input: one that would start a header line of its own signs nothing.
    for (const char* ticket : {"T\r\nX: y", "T\x7f"}) {
        Signed refused = sign(*RodoCryptoFactory::cryptContext(2, bytesOf(ticket), {}, {}).second, "<msg/>");
        EXPECT_FALSE(refused.result) << ticket;
        EXPECT_TRUE(refused.headers.empty()) << ticket;
    }

    // Verification under a real key needs no pinned connection, and compares exactly.
    const std::string value = vaztest::opensslHmac(key32, "reply", root.path());
    vaztest::ReplyStream plainReply("http://127.0.0.1/", {{"X-HMAC", {value, "ignored"}}});
    EXPECT_TRUE(signer->verify("reply", plainReply));
    vaztest::ReplyStream shortened("http://127.0.0.1/", {{"X-HMAC", {value.substr(0, value.size() - 1)}}});
    EXPECT_FALSE(signer->verify("reply", shortened));
}

TEST_F(CryptoSigner, ProvisioningKindsSwitchToTheEphemeralHmacKey) {
    RodoCryptoFactory::setEphemeralKeys({}, key32);
    for (uint32_t type : {2u, 4u, 5u}) {
        device().setAuthenticationTypeForTesting(type);
        auto [cipher, signer] = RodoCryptoFactory::cryptContext(2, {}, {}, {});
        EXPECT_FALSE(cipher) << type;
        ASSERT_TRUE(dynamic_cast<CryptoSignerHmac*>(signer.get())) << type;
        EXPECT_EQ(sign(*signer, "<p/>").headers, (std::vector<std::string>{"X-AuthenticationType: PSK",
                                                                           std::string("X-ESN: ") + kEsn,
                                                                           hmacLine(key32, "<p/>")}))
            << type;
    }
    RodoCryptoFactory::setEphemeralKeys(key16, key32);
    auto withCipher = RodoCryptoFactory::cryptContext(2, {}, {}, {});
    ASSERT_TRUE(withCipher.first);
    EXPECT_TRUE(encryptsWith(*withCipher.first, key16));
}

TEST_F(CryptoSigner, X509DeviceSendsItsCertificateAndSignsWithItsKey) {
    const DeviceIdentity& identity = DeviceIdentity::shared();
    ASSERT_FALSE(identity.certificateDerB64.empty());
    device::DeviceCredentials credentials;
    credentials.ncf_x509PemCert = identity.certificatePem;
    credentials.ncf_x509PrivKey = identity.keyPem;
    credentials.ncf_npTicket = bytesOf("np-ticket");
    setCredentials(credentials);

    device().setAuthenticationTypeForTesting(2);
    auto [cipher, signer] = RodoCryptoFactory::cryptContext(2, {}, {}, {});
    EXPECT_FALSE(cipher);
    ASSERT_TRUE(dynamic_cast<CryptoSignerPK*>(signer.get()));
    Signed out = sign(*signer, "<register/>");
    ASSERT_TRUE(out.result);
    ASSERT_EQ(out.headers.size(), 3u);
    EXPECT_EQ(out.headers[0], "X-AuthenticationType: X509");
    EXPECT_EQ(out.headers[1], "X-X509Certificate: " + identity.certificateDerB64);
    const std::string prefix = "X-PKSignature: ";
    ASSERT_EQ(out.headers[2].rfind(prefix, 0), 0u);
    const std::string wire = DURAdiroz::Base64::decode(out.headers[2].substr(prefix.size()));
    ASSERT_EQ(wire.size(), 131u);  // version 01, a two-octet length, 128 signature bytes
    rodotest::writeFile(identity.folder + "/signed", "<register/>");
    rodotest::writeFile(identity.folder + "/signature", wire.substr(3));
    EXPECT_EQ(run("cd " + identity.folder + " && openssl dgst -sha1 -verify pub.pem -signature signature signed"),
              "Verified OK\n");
    vaztest::ReplyStream reply("https://zado.example/", {});
    EXPECT_FALSE(signer->verify("", reply)) << "no CA file of the library's own";
    ASSERT_EQ(http::HttpLib::init(vaztest::HttpTestCA::shared().rootFile()), DZErr_OK);
    EXPECT_TRUE(signer->verify("", reply));
    vaztest::ReplyStream plainReply("http://zado.example/", {});
    EXPECT_FALSE(signer->verify("", plainReply));
    http::HttpLib::cleanup();

    device().setAuthenticationTypeForTesting(5);
    Signed ticket = sign(*RodoCryptoFactory::cryptContext(2, {}, {}, {}).second, "<register/>");
    ASSERT_EQ(ticket.headers.size(), 3u);
    EXPECT_EQ(ticket.headers[0], "X-AuthenticationType: NPTicket");
    EXPECT_EQ(ticket.headers[1], "X-NPTicket: bnAtdGlja2V0");

    // An unreadable certificate throws out of the factory, which stays usable.
    credentials.ncf_x509PemCert = "-----BEGIN CERTIFICATE-----\nbroken\n-----END CERTIFICATE-----\n";
    setCredentials(credentials);
    device().setAuthenticationTypeForTesting(2);
    EXPECT_THROW(RodoCryptoFactory::cryptContext(2, {}, {}, {}), rodo::OpenSSLException);
    std::thread other([] { EXPECT_TRUE(RodoCryptoFactory::cryptContext(0, bytesOf("T"), {}, {}).first); });
    other.join();

    // An unreadable device key throws out of the signing, after the kind's lines went in.
    CryptoSignerPK brokenKey({{"X-AuthenticationType", "X509"}}, "not a key");
    IHttpStream::Request request;
    EXPECT_THROW(brokenKey.sign("<register/>", request), rodo::OpenSSLException);
    EXPECT_EQ(request.headers, std::vector<std::string>{"X-AuthenticationType: X509"});
}

TEST_F(CryptoSigner, EccLinkDeviceWithoutProvisioningSendsNothing) {
    device().setAuthenticationTypeForTesting(4);
    auto [cipher, signer] = RodoCryptoFactory::cryptContext(2, {}, {}, {});
    EXPECT_FALSE(cipher);
    ASSERT_TRUE(dynamic_cast<CryptoSignerECCLink*>(signer.get()));
    Signed out = sign(*signer, "<p/>");
    EXPECT_FALSE(out.result);
    EXPECT_TRUE(out.headers.empty());
    vaztest::ReplyStream reply("https://zado.example/", {{"X-HMAC", {"x"}}});
    EXPECT_FALSE(signer->verify("<p/>", reply));
}

TEST_F(CryptoSigner, PreSharedKindsUseTheDeviceKeys) {
    device::DeviceCredentials credentials;
    credentials.ncf_kpe = key16;
    credentials.ncf_kph = key32;
    setCredentials(credentials);
    systemData().setDuzurazID({"zid-1", "secure-zid"});

    struct Case {
        uint32_t type;
        std::vector<std::string> headers;
    };
    const std::string esn = std::string("X-ESN: ") + kEsn;
    for (const Case& c : std::vector<Case>{
             {0, {"X-AuthenticationType: PSK", esn}},
             {1, {"X-AuthenticationType: DuzurazID", esn, "X-DuzurazID: zid-1"}},
             {3, {"X-AuthenticationType: ESNH", esn}},
         }) {
        device().setAuthenticationTypeForTesting(c.type);
        auto [cipher, signer] = RodoCryptoFactory::cryptContext(2, {}, {}, {});
        ASSERT_TRUE(cipher) << c.type;
        EXPECT_TRUE(encryptsWith(*cipher, key16)) << c.type;
        std::vector<std::string> expected = c.headers;
        expected.push_back(hmacLine(key32, "<m/>"));
        EXPECT_EQ(sign(*signer, "<m/>").headers, expected) << c.type;
    }
}

class RodoCryptoFactoryTest : public vaztest::CryptoFixture {};

TEST_F(RodoCryptoFactoryTest, AccountKeysAreStoredAtTheOutermostUnlockAndReadBackAfterARestart) {
    const Bytes encryption(16, 0xA1), hmac(32, 0xB2);
    systemData().setCurrentDeviceAccount("1");
    auto configuration = config::Configuration::getInstance();
    auto storedKce = [&]() -> std::optional<std::string> {
        auto item = protectedItem();
        if (!item) return std::nullopt;
        auto entries = device::FileSystem::parseMap(*item);
        auto found = entries.find("1/Kce");
        if (found == entries.end()) return std::nullopt;
        return found->second;
    };
    {
        DURAdiroz::ScopedLock hold(*configuration);
        RodoCryptoFactory::setKeys(encryption, hmac);
        EXPECT_FALSE(storedKce()) << "written only when the outermost holder lets go";
    }
    EXPECT_EQ(storedKce(), DURAdiroz::Base64::encode(std::string(16, '\xA1')));
    configuration->setByAccount("1", "Kee", "ZXBo", true);
    configuration->setByAccount("1", "Keh", "ZXBo", true);
    configuration.reset();

    restart();
    startSystemData();
    systemData().setCurrentDeviceAccount("1");
    ASSERT_EQ(RodoCryptoFactory::init(), DZErr_OK);
    Bytes readEncryption, readHmac;
    RodoCryptoFactory::getKeys(readEncryption, readHmac);
    EXPECT_EQ(readEncryption, encryption);
    EXPECT_EQ(readHmac, hmac);
    configuration = config::Configuration::getInstance();
    EXPECT_FALSE(configuration->hasByAccount("1", "Kee"));
    EXPECT_FALSE(configuration->hasByAccount("1", "Keh"));

    RodoCryptoFactory::setKeys({}, {});
    EXPECT_TRUE(configuration->hasByAccount("1", "Kce"));
    EXPECT_EQ(configuration->getByAccount("1", "Kce"), "");
    EXPECT_EQ(configuration->getByAccount("1", "Kch"), "");
}

// The account switch holds the authentication and configuration locks and calls into the
// factory; contexts and key changes on other threads take the same locks in the same order.
TEST_F(RodoCryptoFactoryTest, SwitchingAccountsBuildingContextsAndSettingKeysOnThreeThreadsAllFinish) {
    auto accounts = config::DeviceAccounts::instance();
    std::string first, second;
    ASSERT_EQ(accounts->createAccount(first), DZErr_OK);
    ASSERT_EQ(accounts->createAccount(second), DZErr_OK);
    constexpr int kRounds = 40;
    std::thread switcher([&] {
        for (int i = 0; i < kRounds; ++i) EXPECT_EQ(accounts->setCurrentAccount(i % 2 ? first : second), DZErr_OK);
    });
    std::thread builder([&] {
        for (int i = 0; i < kRounds; ++i) EXPECT_TRUE(RodoCryptoFactory::cryptContext(2, bytesOf("T"), {}, {}).second);
    });
    std::thread setter([&] {
        for (int i = 0; i < kRounds; ++i) RodoCryptoFactory::setKeys(Bytes(16, static_cast<uint8_t>(i)), Bytes(32, 1));
    });
    switcher.join();
    builder.join();
    setter.join();
    config::DeviceAccounts::cleanup();
}

}  // namespace
