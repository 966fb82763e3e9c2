#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-core/src/ZADO/ZadoParameters.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPayload.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "tests/vaz/RODO/SignerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace duzuraz;
using archiving::ArchiveFactory;
using rodotest::bytesOf;
using zado::EmptyResponse;
using zado::ZadoPayload;
using zado::ZadoRequest;

class LanguageControl : public systemcontrol::SystemControl {
public:
    std::string getLanguage() override { return language; }
    std::string getSoftwareVersion() override { return "7.1"; }
    std::string language;
};

class ZadoEnvelopeTest : public vaztest::CryptoFixture {
protected:
    ZadoEnvelopeTest() {
        rodo::RODOLib::init();
        control = std::make_shared<LanguageControl>();
        systemcontrol::SystemControlRegistry::setSystemControl(control);
    }

    ~ZadoEnvelopeTest() override { rodo::RODOLib::cleanup(); }

    static std::shared_ptr<rodo::RodoContext> keyedContext() {
        return std::make_shared<rodo::RodoContext>(bytesOf("ticket"), rodotest::fromHex("000102030405060708090a0b0c0d0e0f"),
                                                   Bytes(32, 0x33));
    }

    static std::string document(const ZadoRequest& request) {
        auto archive = ArchiveFactory::getBufferedOutputArchive();
        *archive << request;
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + archive->getBuffer();
    }

    // An answer around the given result, its times sealed with the context.
    static std::string answer(rodo::RodoContext& context, const std::string& result, uint32_t clientTime,
                              const std::string& parameters = kParameters) {
        const std::string times = "<zado:clientservertimes><zado:clienttime>" + std::to_string(clientTime) +
                                  "</zado:clienttime><zado:servertime>77</zado:servertime></zado:clientservertimes>";
        const rodo::Bytes sealed = context.encrypt(bytesOf(times));
        return "<zado:response><zado:result>" + result + "</zado:result><zado:responseheader><zado:payload>" +
               std::string(sealed.begin(), sealed.end()) + "</zado:payload></zado:responseheader>" + parameters +
               "</zado:response>";
    }

    static bool parse(EmptyResponse& response, const std::string& text) {
        auto archive = ArchiveFactory::getInputArchive(text);
        return *archive >> response;
    }

    static constexpr const char* kParameters =
        "<zado:parameters><zado:retrycontrol>4</zado:retrycontrol><zado:mintimeout>30</zado:mintimeout>"
        "<zado:loginterval>61</zado:loginterval><zado:maxlogsize>5000</zado:maxlogsize>"
        "<zado:loglevel>warn</zado:loglevel><zado:lowfrequencypollinterval>1</zado:lowfrequencypollinterval>"
        "<zado:supportphone>0</zado:supportphone><zado:playbackparameters><zado:sendheartbeats>true"
        "</zado:sendheartbeats><zado:heartbeatinterval>9</zado:heartbeatinterval></zado:playbackparameters>"
        "<zado:certstatusparams><zado:enforce>true</zado:enforce><zado:permissivewindow>3</zado:permissivewindow>"
        "<zado:vccflushcache>2</zado:vccflushcache></zado:certstatusparams></zado:parameters>";

    std::shared_ptr<LanguageControl> control;
};

TEST_F(ZadoEnvelopeTest, RequestDocumentStartsWithItsHeaderAndIsWellFormed) {
    for (const auto& [name, version] : {std::pair{"authorization", "2.11.2"}, std::pair{"ping", "2.11"}}) {
        ZadoRequest request(name);
        EmptyResponse response;
        request.updateHeader(response);
        const std::string text = document(request);
        const std::string start = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><zado:request xmlns:zado=\"") +
                                  ZadoRequest::namespaceUri() + version + "\"><zado:header><zado:softwareversion>7.1</zado:softwareversion>";
        EXPECT_EQ(text.substr(0, start.size()), start) << text;
        EXPECT_NE(ZadoRequest::namespaceUri().find("/eds/zado/"), std::string::npos);

        const std::string path = root.path() + "/request.xml";
        std::ofstream(path) << text;
        EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0) << text;
    }
}

TEST_F(ZadoEnvelopeTest, LanguagesAppearOnlyWhenThereAreAny) {
    ZadoRequest none("ping");
    EXPECT_EQ(document(none).find("preferredlanguages"), std::string::npos);

    control->language = "de";
    ZadoRequest platform("ping");
    EXPECT_NE(document(platform).find("<zado:preferredlanguages><zado:platformselectedlanguages><zado:language>"
                                      "<zado:index>0</zado:index><zado:bcp47>de</zado:bcp47></zado:language>"
                                      "</zado:platformselectedlanguages></zado:preferredlanguages>"),
              std::string::npos)
        << document(platform);

    systemData().setLanguagePreferences({"fr", "en"});
    ZadoRequest both("ping");
    EXPECT_NE(document(both).find("<zado:appselectedlanguages><zado:language><zado:index>0</zado:index><zado:bcp47>fr"
                                  "</zado:bcp47></zado:language><zado:language><zado:index>1</zado:index>"),
              std::string::npos);
}

// A payload without keys would travel readable: it is left empty, and such a request is not
// prepared, unless the service is pinned.
TEST_F(ZadoEnvelopeTest, HeaderPayloadIsSealedWithKeysAndRefusedWithout) {
    auto keyed = keyedContext();
    ZadoPayload sealed(keyed, "<x/>", true);
    EXPECT_EQ(sealed.getAttribute("encrypted"), "true");
    EXPECT_EQ(keyed->decrypt(bytesOf(sealed.getValue())), bytesOf("<x/>"));

    auto keyless = std::make_shared<rodo::RodoContext>(rodo::Bytes(), rodo::Bytes(), rodo::Bytes());
    ZadoPayload refused(keyless, "<x/>", true);
    EXPECT_TRUE(refused.getValue().empty());
    EXPECT_EQ(refused.getAttribute("encrypted"), "");

    ZadoRequest request("ping");
    EXPECT_FALSE(request.isPrepared()) << "no context yet";
    EmptyResponse response;
    request.updateHeader(response);
    EXPECT_FALSE(request.isPrepared()) << "no keys, and the service is not pinned";
}

TEST_F(ZadoEnvelopeTest, PayloadDecodesOnceByItsMarking) {
    auto keyed = keyedContext();
    const rodo::Bytes sealed = keyed->encrypt(bytesOf("inner"));

    ZadoPayload unmarked(keyed);
    ASSERT_TRUE(parse(*std::make_unique<EmptyResponse>(), "<zado:x/>") == false);
    auto archive = ArchiveFactory::getInputArchive("<zado:payload>" + std::string(sealed.begin(), sealed.end()) +
                                                   "</zado:payload>");
    ASSERT_TRUE(*archive >> unmarked);
    std::string plain;
    ASSERT_TRUE(unmarked.decode(plain));
    EXPECT_EQ(plain, "inner");
    unmarked.setValue("garbage");
    ASSERT_TRUE(unmarked.decode(plain)) << "the text is known; nothing is decrypted again";
    EXPECT_EQ(plain, "inner");

    ZadoPayload noContext(nullptr);
    auto plainArchive = ArchiveFactory::getInputArchive("<zado:payload>" + DURAdiroz::Base64::encode(std::string("b64")) +
                                                        "</zado:payload>");
    ASSERT_TRUE(*plainArchive >> noContext);
    ASSERT_TRUE(noContext.decode(plain));
    EXPECT_EQ(plain, "b64");

    ZadoPayload downgrade(keyed);
    auto marked = ArchiveFactory::getInputArchive("<zado:payload encrypted=\"false\">" +
                                                  DURAdiroz::Base64::encode(std::string("b64")) + "</zado:payload>");
    ASSERT_TRUE(*marked >> downgrade);
    EXPECT_FALSE(downgrade.decode(plain)) << "with keys held a plain answer is not accepted";
}

TEST_F(ZadoEnvelopeTest, StatusAndErrorDecideWhetherTheAnswerReads) {
    const std::string error = "<zado:error><zado:code>3</zado:code><zado:description>d</zado:description>";
    struct Case {
        std::string result;
        bool reads;
        bool success;
        unsigned actionId;
    } cases[] = {
        {"<zado:status><zado:success>true</zado:success></zado:status>", true, true, 1},
        {"<zado:status><zado:success>false</zado:success></zado:status>", false, false, 1},
        {"<zado:status/>", false, false, 1},
        {"<zado:status><zado:success>false</zado:success>" + error + "</zado:error></zado:status>", false, false, 1},
        {"<zado:status><zado:success>false</zado:success>" + error + "<zado:actionid>2</zado:actionid></zado:error>"
         "</zado:status>",
         true, false, 2},
    };
    for (const Case& c : cases) {
        auto keyed = keyedContext();
        EmptyResponse response;
        response.setRodoContext(keyed);
        EXPECT_EQ(parse(response, answer(*keyed, c.result, 42)), c.reads) << c.result;
        response.setParseSuccess();
        EXPECT_EQ(response.isSuccess(), c.success) << c.result;
        EXPECT_EQ(response.getError()->actionId(), c.actionId) << c.result;
        if (c.reads) {
            EXPECT_EQ(response.getClientTime(), 42u);
            EXPECT_EQ(response.getServerTime(), 77u);
            EXPECT_EQ(response.getError()->reasonCode(), 0u);
            EXPECT_EQ(response.getError()->userText().text(), "");
        }
    }

    auto keyed = keyedContext();
    EmptyResponse full;
    full.setRodoContext(keyed);
    ASSERT_TRUE(parse(full, answer(*keyed,
                                   "<zado:status><zado:success>false</zado:success>" + error +
                                       "<zado:actionid>9</zado:actionid><zado:reasoncode>5</zado:reasoncode>"
                                       "<zado:usertext><zado:text>old</zado:text><zado:bcp47>en</zado:bcp47>"
                                       "</zado:usertext></zado:error></zado:status>",
                                   1)));
    EXPECT_EQ(full.getError()->reasonCode(), 5u);
    EXPECT_EQ(full.getError()->userText().text(), "old");
    EXPECT_EQ(full.getError()->userText().language(), "en");
    EXPECT_FALSE(full.isSuccess()) << "not yet through the clock check";

    EmptyResponse noContext;
    EXPECT_FALSE(parse(noContext, answer(*keyed, "<zado:status><zado:success>true</zado:success></zado:status>", 1)));
}

TEST_F(ZadoEnvelopeTest, ParametersInstallWhatTheServiceImposes) {
    auto keyed = keyedContext();
    EmptyResponse response;
    response.setRodoContext(keyed);
    ASSERT_TRUE(parse(response, answer(*keyed, "<zado:status><zado:success>true</zado:success></zado:status>", 1)));
    systemData().setTestDriverAddress("10.0.0.1");
    response.installParameters();
    EXPECT_EQ(systemData().retryControl(), 4u);
    EXPECT_EQ(systemData().minTimeout(), 30u);
    EXPECT_EQ(systemData().logInterval(), 61u);
    EXPECT_EQ(systemData().maxLogSize(), 5000u);
    EXPECT_EQ(systemData().logLevel(), 40);
    EXPECT_TRUE(systemData().sendHeartbeats());
    EXPECT_EQ(systemData().heartbeatInterval(), 9u);
    EXPECT_TRUE(systemData().certStatusEnable());
    EXPECT_EQ(systemData().certPermissiveWindow(), 3u);
    EXPECT_EQ(systemData().certVccFlushCache(), 2u);
    EXPECT_EQ(systemData().testDriverAddress(), 0u) << "an absent address installs empty";

    for (const char* level : {"WARN", "verbose"}) {
        systemData().setLogLevel(20);
        std::string parameters = kParameters;
        parameters.replace(parameters.find("warn"), 4, level);
        EmptyResponse other;
        other.setRodoContext(keyed);
        ASSERT_TRUE(parse(other, answer(*keyed, "<zado:status><zado:success>true</zado:success></zado:status>", 1,
                                        parameters)));
        other.installParameters();
        EXPECT_EQ(systemData().logLevel(), 20) << level;
    }

    std::string noLevel = kParameters;
    noLevel.erase(noLevel.find("<zado:loglevel>"), std::string("<zado:loglevel>warn</zado:loglevel>").size());
    EmptyResponse unreadable;
    unreadable.setRodoContext(keyed);
    EXPECT_FALSE(parse(unreadable,
                       answer(*keyed, "<zado:status><zado:success>true</zado:success></zado:status>", 1, noLevel)));
}

}  // namespace
