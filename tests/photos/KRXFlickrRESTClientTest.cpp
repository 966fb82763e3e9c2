/*
 * Exercises the Flickr client from both ends: the URLs built from stored settings and photo data,
 * and the results drawn from XML replies. The first four tests work without a network: they call
 * the URL factory's functions or hand reply text straight to the parser. The key test reads files
 * and an environment variable, and the last two send real requests to a TLS server on the loopback
 * interface. Endpoint, image domain, key and trust anchor are static settings shared by the whole
 * process, so a settings object must be alive before a test builds a URL or parses image sizes.
 */
#include "photos/KRXFlickrAssetLoader.h"
#include "photos/KRXFlickrParameters.h"
#include "photos/KRXFlickrParserDelegate.h"
#include "photos/KRXFlickrURLFactory.h"

#include "platform/base/Strings.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/LogCapture.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>

namespace {

// Thirty-two lower-case hexadecimal digits. The key test below expects upper-case digits and
// shorter text to be refused, so a replacement has to keep this form.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Feeds text to the parser as bytes, with no request involved. The result can be null, as it is
// for truncated or empty XML, so callers check it before use.
pf::Ref<KRXFlickrParserDelegate> parse(const std::string& xml) {
    return KRXFlickrParserDelegate::parseReply(pf::Bytes(xml.begin(), xml.end()));
}

// The query of a URL as decoded pairs, and the raw text of each value.
std::map<std::string, std::string> rawQuery(const pf::URL& url) {
    std::map<std::string, std::string> pairs;
    for (const std::string& pair : pf::split(url.query(), "&")) {
        size_t equals = pair.find('=');
        // Cuts at the first equals sign, so any later one stays in the value, and a part without
        // one becomes a key with an empty value. Percent escapes are left as they are, which lets
        // the tests compare the exact encoding. A repeated key keeps its last value.
        pairs[pair.substr(0, equals)] = equals == std::string::npos ? "" : pair.substr(equals + 1);
    }
    return pairs;
}

// The service's settings for one test, put back afterwards.
struct ServiceSettings {
    // Writes static settings, so the object has to outlive each URL built and each reply parsed
    // under them. The default endpoint suits tests that send nothing; tests with a server pass its
    // port.
    explicit ServiceSettings(const std::string& endpoint = "https://rest.test") {
        KRXFlickrURLFactory::setRESTEndpoint(endpoint);
        KRXFlickrURLFactory::setImageDomain("img.test");
        KRXFlickrURLFactory::setApplicationKey(kKey);
    }
    // Runs also when a failed ASSERT leaves the test early, so settings do not leak into the next
    // test. The trust anchor is reset here too, although the constructor leaves it alone, because
    // the tests with a server set it themselves.
    ~ServiceSettings() {
        KRXFlickrURLFactory::setRESTEndpoint("");
        KRXFlickrURLFactory::setImageDomain("");
        KRXFlickrURLFactory::setApplicationKey("");
        KRXFlickrURLFactory::setTrustAnchorFile("");
    }
};

// Builds a reply whose image addresses end in the size's own label, so that a chosen path tells
// which size was picked: Large at 1024 by 768 gives a path ending in Large.jpg. Labels go in
// unescaped and must be plain text.
std::string sizesReply(const std::vector<std::tuple<std::string, int, int>>& sizes) {
    std::string xml = "<?xml version=\"1.0\"?><rsp stat=\"ok\"><sizes>";
    for (const auto& [label, width, height] : sizes)
        xml += pf::format("<size label=\"%@\" width=\"%d\" height=\"%d\" source=\"https://farm5.img.test/1/%@.jpg\"/>",
                          label, width, height, label);
    return xml + "</sizes></rsp>";
}

}  // namespace

// The choice is more than a test of whether a size covers the target. A target 80 wide still takes
// the 75 wide Thumbnail, and with Large absent a 640 by 480 target drops to Medium, although the
// 1600 by 1000 Original would cover it.
TEST(KRXFlickrRESTClientTest, TheImageForATargetSizeIsTheSmallestThatServesIt) {
    ServiceSettings settings;
    using Sizes = std::vector<std::tuple<std::string, int, int>>;
    const Sizes all = {{"Thumbnail", 75, 75}, {"Medium", 500, 375}, {"Large", 1024, 768}, {"Original", 1600, 1000}};
    const Sizes noLarge = {{"Thumbnail", 75, 75}, {"Medium", 500, 375}, {"Original", 1600, 1000}};
    // This Original covers 1280 by 720 but is passed over for Large, while the 1600 wide one in
    // the first list is accepted. The pair of widths brackets an upper limit on the originals
    // used.
    const Sizes hugeOriginal = {{"Thumbnail", 75, 75}, {"Medium", 500, 375}, {"Large", 1024, 768}, {"Original", 1921, 1000}};
    const Sizes noMedium = {{"Thumbnail", 75, 75}, {"Large", 1024, 768}, {"Original", 1600, 1000}};
    const Sizes onlyThumbnail = {{"Thumbnail", 75, 75}};
    // The cases point at the size lists above, so those lists must stay alive as long as the
    // table. Worked example: for 300 by 200 Thumbnail is too small and Medium, 500 by 375, covers
    // it; with Medium gone the next larger size, Large, is taken.
    const struct Case {
        const char* name;
        const Sizes* sizes;
        double width, height;
        std::optional<std::string> label;
    } cases[] = {
        {"small target", &all, 80, 60, "Thumbnail"},
        {"medium target", &all, 300, 200, "Medium"},
        {"large target", &all, 640, 480, "Large"},
        {"large target without Large", &noLarge, 640, 480, "Medium"},
        {"full target", &all, 1280, 720, "Original"},
        {"full target, Original too big", &hugeOriginal, 1280, 720, "Large"},
        {"medium target without Medium", &noMedium, 300, 200, "Large"},
        {"target beyond every size", &onlyThumbnail, 300, 200, "Thumbnail"},
    };
    for (const Case& c : cases) {
        pf::Ref<KRXFlickrParserDelegate> reply = parse(sizesReply(*c.sizes));
        ASSERT_TRUE(reply) << c.name;
        std::optional<std::string> path = reply->imagePathForSizeCrop({c.width, c.height}, true);
        // The label is dereferenced unchecked, so each case has to name one. Even a target beyond
        // all sizes gets the largest there is instead of nothing.
        EXPECT_EQ(path, "https://farm5.img.test/1/" + *c.label + ".jpg") << c.name;
        // The crop flag must not alter which size is picked.
        EXPECT_EQ(reply->imagePathForSizeCrop({c.width, c.height}, false), path) << c.name;
    }
    EXPECT_EQ(parse(sizesReply(hugeOriginal))->largeImagePath(), "https://farm5.img.test/1/Large.jpg");
    // A Thumbnail does not count as a large image, so a photo with nothing bigger has no large
    // path, although the size choice above would still return it.
    EXPECT_EQ(parse(sizesReply({{"Thumbnail", 75, 75}}))->largeImagePath(), std::nullopt);
}

TEST(KRXFlickrRESTClientTest, ImageURLsAreMadeOnlyFromPartsOfTheirForm) {
    ServiceSettings settings;
    // Farm goes into the host name, server into the directory, and id and secret, joined by an
    // underscore, into the file name, with the suffix after them.
    pf::Value photo = pf::Value::dictionary({{"farm", "5"}, {"server", "4321"}, {"id", "123456"}, {"secret", "abcdef"}});
    const struct {
        const char* suffix;
        const char* url;
    } forms[] = {{"_s", "https://farm5.img.test/4321/123456_abcdef_s.jpg"},
                 {"", "https://farm5.img.test/4321/123456_abcdef.jpg"},
                 {"_b", "https://farm5.img.test/4321/123456_abcdef_b.jpg"}};
    for (const auto& form : forms) EXPECT_EQ(KRXFlickrURLFactory::photoURLForPhotoInfoSuffix(photo, form.suffix), form.url);

    const struct {
        const char* key;
        const char* value;
    } bad[] = {{"farm", "5x"}, {"server", "43/21"}, {"id", "../1"}, {"secret", "abcdeg"}, {"farm", ""}};
    // Each case spoils one part and leaves the other three good, so a missing URL can be put down
    // to that part. The secret fails by its last letter, as g is not a hexadecimal digit; the last
    // case shows that an empty part counts as bad.
    for (const auto& part : bad) {
        pf::Value broken = photo;
        broken.setObjectForKey(part.value, part.key);
        EXPECT_EQ(KRXFlickrURLFactory::photoURLForPhotoInfoSuffix(broken, "_s"), std::nullopt) << part.key;
    }
    pf::Value noSecret = pf::Value::dictionary({{"farm", "5"}, {"server", "4321"}, {"id", "123456"}});
    // An absent part gives no URL, just like a malformed one.
    EXPECT_EQ(KRXFlickrURLFactory::photoURLForPhotoInfoSuffix(noSecret, ""), std::nullopt);

    EXPECT_EQ(KRXFlickrURLFactory::accountIconPathWithIconFarmIconServerAccountID("2", "77", "1@N00"),
              "https://farm2.img.test/77/buddyicons/1@N00.jpg");
    // The account id must match as a whole: a good beginning followed by path characters is
    // refused, not cut down to the good part.
    EXPECT_EQ(KRXFlickrURLFactory::accountIconPathWithIconFarmIconServerAccountID("2", "77", "1@N00/../x"), std::nullopt);
    EXPECT_EQ(KRXFlickrURLFactory::accountIconPathWithIconFarmIconServerAccountID("2x", "77", "1@N00"), std::nullopt);

    const struct {
        const char* url;
        bool accepted;
    } sources[] = {{"https://farm5.img.test/4321/1_a.jpg", true},
                   {"http://farm5.img.test/4321/1_a.jpg", false},
                   {"https://farm5.img.test.evil.test/1.jpg", false},
                   {"https://farmx.img.test/1.jpg", false},
                   {"https://farm5.img.test@evil.test/1.jpg", false},
                   {"https://evil.test/farm5.img.test/1.jpg", false}};
    // A picture's request follows a redirect to exactly the URLs a picture may come from.
    auto request = KRXFlickrURLFactory::imageRequestForURL(pf::URL::URLWithString(sources[0].url));
    // The loop below calls this check, so the test stops here if the request has none.
    ASSERT_TRUE(request->redirectCheck());
    for (const auto& source : sources) {
        // The refused addresses differ from the accepted one in a single respect each: plain http,
        // extra labels after the image domain, a farm that is no number, the image host placed
        // before an at sign where it is mere user information, and the image host placed in the
        // path.
        EXPECT_EQ(KRXFlickrURLFactory::isServiceImageURL(source.url), source.accepted) << source.url;
        pf::URL target = pf::URL::URLWithString(source.url);
        // Text that does not parse as a URL cannot be a redirect target, so for it the string
        // check alone applies.
        if (!target.isNull()) {
            EXPECT_EQ(request->redirectCheck()(target), source.accepted) << source.url;
        }
    }
}

TEST(KRXFlickrRESTClientTest, EveryQueryValueIsEncodedOnItsOwnAndEveryCallCarriesTheKey) {
    ServiceSettings settings;
    auto factory = pf::make<KRXFlickrURLFactory>();
    pf::URL search = factory->URLForFindingPhotosWithSearchTerm("cats & dogs=1");
    // Left unencoded, the ampersand would end the value: the query would split into a text of
    // "cats " and a stray " dogs" with value 1.
    EXPECT_EQ(rawQuery(search)["text"], "cats%20%26%20dogs%3D1");
    EXPECT_EQ(rawQuery(search)["per_page"], "100");
    EXPECT_EQ(rawQuery(factory->URLForInfoAboutUserWithAccountID("12345678@N00"))["user_id"], "12345678%40N00");

    auto noLimit = KRXFlickrParameters::parametersWithMethod("flickr.people.getPublicPhotos");
    EXPECT_EQ(noLimit->stringValue(), "method=flickr.people.getPublicPhotos");
    // A limit of 0 means that no limit is sent, so the parameter is absent rather than present
    // with a zero.
    EXPECT_EQ(rawQuery(factory->URLForPublicPhotosWithAccountIDLimit("1@N00", 0)).count("per_page"), 0u);

    // The URLs are built while this table is initialised, so key and endpoint must already be set
    // at this point.
    const struct {
        pf::URL url;
        const char* method;
    } calls[] = {
        {factory->URLForFindingPersonWithUserName("ann"), "flickr.people.findByUsername"},
        {factory->URLForInfoAboutUserWithAccountID("1@N00"), "flickr.people.getInfo"},
        {factory->URLForPublicPhotosWithAccountIDLimit("1@N00", 1), "flickr.people.getPublicPhotos"},
        {factory->URLForFavoritesWithAccountIDLimit("1@N00", 1), "flickr.favorites.getPublicList"},
        {factory->URLForPhotosetsWithAccountID("1@N00"), "flickr.photosets.getList"},
        {factory->URLForContactsWithAccountID("1@N00"), "flickr.contacts.getPublicList"},
        {search, "flickr.photos.search"},
        {factory->URLForPhotosInCollectionWithIdentifier("72157"), "flickr.photosets.getPhotos"},
        {factory->URLForInfoAboutSizesOfPhotoWithIdentifier("123456"), "flickr.photos.getSizes"},
    };
    for (const auto& call : calls) {
        // A null URL stops the test, since the checks after it would merely repeat the same
        // failure.
        ASSERT_FALSE(call.url.isNull()) << call.method;
        EXPECT_EQ(call.url.percentEncodedPath(), "/services/rest/") << call.method;
        EXPECT_EQ(rawQuery(call.url)["method"], call.method);
        EXPECT_EQ(rawQuery(call.url)["api_key"], kKey) << call.method;
    }

    // Without a key, or with an endpoint that is not https, no URL is made at all.
    KRXFlickrURLFactory::setApplicationKey("0123");
    EXPECT_TRUE(factory->URLForFindingPersonWithUserName("ann").isNull());
    // The good key is put back so that the null URL two lines on can come from the endpoint alone.
    KRXFlickrURLFactory::setApplicationKey(kKey);
    EXPECT_FALSE(KRXFlickrURLFactory::setRESTEndpoint("http://rest.test"));
    // A refused endpoint does not leave the earlier https one in force: after the failed call no
    // URL can be made.
    EXPECT_TRUE(factory->URLForFindingPersonWithUserName("ann").isNull());
}

TEST(KRXFlickrRESTClientTest, RepliesKeepWhatIsWholeAndSkipWhatIsNot) {
    ServiceSettings settings;
    pf::Ref<KRXFlickrParserDelegate> missing =
        parse("<rsp stat=\"fail\"><err code=\"1\" msg=\"User not found\"/></rsp>");
    ASSERT_TRUE(missing);
    // A reply that reports a failure is still a parsed reply: the result exists, has no user id
    // and carries the code and message, unlike the unparsable replies at the end of this test.
    EXPECT_FALSE(missing->userNSID());
    EXPECT_EQ(missing->errInfo(), pf::Value::dictionary({{"code", "1"}, {"msg", "User not found"}}));

    pf::Ref<KRXFlickrParserDelegate> photos = parse(R"(<rsp stat="ok"><photos total="3">
        <photo id="1" secret="ab" server="2" farm="3" title="Harbour" datetaken="2024-05-01 06:30:00"/>
        <photo id="2" server="2" farm="3" title="No secret"/>
        <photo id="3" secret="cd" server="2" farm="3" datetaken="last spring"/>
        </photos></rsp>)");
    ASSERT_TRUE(photos);
    // Photo 2 lacks a secret and is dropped, which moves photo 3 to index 1. The count stays 3
    // because it comes from the total attribute, not from the photos kept.
    ASSERT_EQ(photos->photoInfos().size(), 2u);
    EXPECT_EQ(photos->photoCount(), 3);
    EXPECT_EQ(photos->photoInfos()[0]["title"].stringValue(), "Harbour");
    // The time is read as UTC: midnight on that day is 1714521600, and 6.5 hours add 23400
    // seconds.
    EXPECT_DOUBLE_EQ(photos->photoInfos()[0]["dateTaken"].dateValue().timeIntervalSince1970(), 1714545000.0);
    EXPECT_EQ(photos->photoInfos()[1]["id"].stringValue(), "3");
    // An unreadable date costs the photo its date but not its place in the list.
    EXPECT_TRUE(photos->photoInfos()[1]["dateTaken"].isNull());
    EXPECT_TRUE(photos->errInfo().isNull());

    pf::Ref<KRXFlickrParserDelegate> sets = parse(R"(<rsp stat="ok">
        <user id="1@N00" nsid="1@N00"/><user nsid="9@N00"/>
        <person nsid="1@N00" iconserver="77" iconfarm="2"><realname>Ann Lee</realname></person>
        <photosets>
          <photoset id="72157" primary="10" secret="ab" server="2" farm="3" photos="12">
            <title>harbour</title></photoset>
          <photoset id="72158" photos="3"><title></title></photoset>
          <photoset id="72159"><title>No count</title></photoset>
          <photoset id="72160" photos="1" primary="11"><title>Autumn</title></photoset>
        </photosets>
        <contacts><contact nsid="5@N00" username="bo"/><contact username="cy"/></contacts>
        <count>42</count></rsp>)");
    ASSERT_TRUE(sets);
    // The second user element, 9@N00, does not displace the id that the first user and the person
    // both give.
    EXPECT_EQ(sets->userNSID(), "1@N00");
    EXPECT_EQ(sets->userRealName(), "Ann Lee");
    EXPECT_EQ(sets->userIconFarm(), "2");
    EXPECT_EQ(sets->userIconServer(), "77");
    // The total comes from the count element; the photo counts of the individual sets are not
    // added to it.
    EXPECT_EQ(sets->photoCount(), 42);
    // Set 72159 gives no number of photos and is dropped, so 72157, 72158 and 72160 sit at indexes
    // 0 to 2.
    ASSERT_EQ(sets->photosetInfos().size(), 3u);
    EXPECT_EQ(sets->photosetInfos()[0]["title"].stringValue(), "harbour");
    // The set's primary attribute becomes the id of its cover photo, joined by the set's own
    // secret, farm and server.
    EXPECT_EQ(sets->photosetInfos()[0]["primaryPhotoInfo"],
              pf::Value::dictionary({{"id", "10"}, {"secret", "ab"}, {"farm", "3"}, {"server", "2"}}));
    // An empty title is replaced by localized text, so the expected value is looked up the same
    // way instead of being spelled out.
    EXPECT_EQ(sets->photosetInfos()[1]["title"].stringValue(), GXLocalizedString("UnknownAlbum"));
    // Set 72160 names a primary photo but not the secret, server and farm needed with it, so the
    // set is kept without a cover.
    EXPECT_TRUE(sets->photosetInfos()[2]["primaryPhotoInfo"].isNull());
    std::vector<std::string> alphabetical;
    for (const pf::Value& set : sets->photosetInfosAlphabetically()) alphabetical.push_back(set["photosetID"].stringValue());
    // Sorted by title: Autumn, harbour, then the set with the localized title. If that title
    // begins with a capital U, the order also needs a comparison that ignores case, because
    // capitals come before small letters by character code.
    EXPECT_EQ(alphabetical, (std::vector<std::string>{"72160", "72157", "72158"}));
    ASSERT_EQ(sets->contactInfos().size(), 2u);
    // A contact without an id is kept with just its name, whereas a photo without a secret is
    // dropped.
    EXPECT_EQ(sets->contactInfos()[1], pf::Value::dictionary({{"username", "cy"}}));

    // A later size of a label replaces an earlier one; a size off the image hosts is not used.
    pf::Ref<KRXFlickrParserDelegate> sizes = parse(R"(<rsp><sizes>
        <size label="Medium" width="500" height="375" source="https://farm5.img.test/1/old.jpg"/>
        <size label="Medium" width="500" height="375" source="https://farm5.img.test/1/new.jpg"/>
        <size label="Large" width="1024" height="768" source="https://tracker.test/1/large.jpg"/>
        <size label="Thumbnail" width="75" height="75"/></sizes></rsp>)");
    ASSERT_TRUE(sizes);
    // Four size elements leave one entry: the two Mediums share a label, Large is on a foreign
    // host and Thumbnail has no source.
    EXPECT_EQ(sizes->photoSizeInfo().size(), 1u);
    // Without a usable Large, the Medium serves as the large image.
    EXPECT_EQ(sizes->largeImagePath(), "https://farm5.img.test/1/new.jpg");

    // XML that breaks off gives no result at all, not the part read so far.
    EXPECT_FALSE(parse("<rsp><photos>"));
    EXPECT_FALSE(parse(""));
}

TEST(KRXFlickrRESTClientTest, TheKeyIsTakenOnlyFromAPrivateFileOfTheBoxOrTheEnvironment) {
    vtest::TestRoot root;
    std::string path = root.pathFor("etc/vimmera/photoshare-api-key");
    // Writing a file does not create its directories, so they must exist before the first case.
    ASSERT_EQ(std::system(("mkdir -p " + root.pathFor("etc/vimmera")).c_str()), 0);
    const char* previous = std::getenv(KRXFlickrURLFactory::kApplicationKeyVariable);
    // Copied into a string because the pointer from getenv may no longer hold the old value once
    // the variable is changed.
    std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    unsetenv(KRXFlickrURLFactory::kApplicationKeyVariable);

    const struct Case {
        const char* name;
        // The first case ends in a newline and expects the bare key, so trailing line ends are
        // stripped before the form is checked.
        std::optional<std::string> content;
        mode_t mode;
        bool symlink;
        std::optional<std::string> variable;
        std::optional<std::string> key;
    } cases[] = {
        {"private file", std::string(kKey) + "\n", 0600, false, std::nullopt, kKey},
        {"readable by others", kKey, 0644, false, std::nullopt, std::nullopt},
        {"a link to a private file", kKey, 0600, true, std::nullopt, std::nullopt},
        {"upper-case digits", "0123456789ABCDEF0123456789ABCDEF", 0600, false, std::nullopt, std::nullopt},
        {"too short", "0123", 0600, false, std::nullopt, std::nullopt},
        {"no file, the variable", std::nullopt, 0, false, "fedcba9876543210fedcba9876543210",
         "fedcba9876543210fedcba9876543210"},
        {"no file, a bad variable", std::nullopt, 0, false, "not a key", std::nullopt},
        {"nothing", std::nullopt, 0, false, std::nullopt, std::nullopt},
    };
    // Both names are cleared before each case. Otherwise symlink would fail on an existing path,
    // and writing to a leftover link would change its target instead.
    for (const Case& c : cases) {
        ::unlink(path.c_str());
        ::unlink((path + ".target").c_str());
        if (c.content) {
            std::string written = c.symlink ? path + ".target" : path;
            // The temporary stream closes at the end of the statement, so the content is on disk
            // before the mode is set and the key is read.
            std::ofstream(written) << *c.content;
            ::chmod(written.c_str(), c.mode);
            // The target has mode 0600 and a valid key, so the link itself is what makes this case
            // fail.
            if (c.symlink) {
                ASSERT_EQ(::symlink(written.c_str(), path.c_str()), 0);
            }
        }
        if (c.variable) setenv(KRXFlickrURLFactory::kApplicationKeyVariable, c.variable->c_str(), 1);
        else unsetenv(KRXFlickrURLFactory::kApplicationKeyVariable);
        EXPECT_EQ(KRXFlickrURLFactory::applicationKeyFromRoot(), c.key) << c.name;
    }
    if (saved) setenv(KRXFlickrURLFactory::kApplicationKeyVariable, saved->c_str(), 1);
    else unsetenv(KRXFlickrURLFactory::kApplicationKeyVariable);
}

TEST(KRXFlickrRESTClientTest, AReplyIsFetchedOverTLSAndAFailureGivesNoResultAndNoKeyInTheLog) {
    vtest::TestRoot root;
    std::string certificate = root.pathFor("loopback.pem"), key = root.pathFor("loopback-key.pem");
    ASSERT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
    vtest::LoopbackHTTPServer server(
        [](const vtest::HTTPRequestRecord& request) {
            // A request that matches none of the names below gets this reply unchanged. The name
            // "empty" relies on that and ends as a reply with no XML data.
            vtest::HTTPReply reply;
            if (request.target.find("findByUsername") == std::string::npos) return reply;
            if (request.target.find("username=ann") != std::string::npos)
                reply.body = "<rsp stat=\"ok\"><user id=\"1@N00\" nsid=\"1@N00\"/></rsp>";
            else if (request.target.find("username=broken") != std::string::npos)
                reply.body = "<rsp><user";
            else if (request.target.find("username=down") != std::string::npos)
            {
                reply.status = 500;
                // The body is well formed and names a user, so the error status alone must cause
                // the refusal.
                reply.body = "<rsp stat=\"ok\"><user nsid=\"9@N00\"/></rsp>";
            }
            return reply;
        },
        certificate, key);
    // The port is known once the server exists, so the settings come after it. They are also
    // destroyed first, which clears the endpoint before the server goes away.
    ServiceSettings settings("https://127.0.0.1:" + std::to_string(server.port()));
    // The server presents this same certificate, so naming it as the trust anchor lets the
    // connection be verified.
    KRXFlickrURLFactory::setTrustAnchorFile(certificate);
    LogCapture logs({"GXLog"});
    auto factory = pf::make<KRXFlickrURLFactory>();

    pf::Ref<KRXFlickrParserDelegate> found = KRXFlickrAssetLoader::loadFlickrURL(factory->URLForFindingPersonWithUserName("ann"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userNSID(), "1@N00");

    const struct {
        const char* name;
        const char* log;
    } failures[] = {{"broken", "_loadFlickrURL Error parsing XML document"},
                    {"down", "_loadFlickrURL Error getting response data"},
                    {"empty", "_loadFlickrURL No XML Data to parse"}};
    for (const auto& failure : failures) {
        EXPECT_FALSE(KRXFlickrAssetLoader::loadFlickrURL(factory->URLForFindingPersonWithUserName(failure.name))) << failure.name;
        std::vector<std::string> lines = logs.linesOf("GXLog");
        ASSERT_FALSE(lines.empty()) << failure.name;
        // The captured log keeps growing over the loop, so the last line is the one that belongs
        // to the current failure.
        EXPECT_NE(lines.back().find(failure.log), std::string::npos) << lines.back();
    }
    // Another host's certificate is not trusted.
    KRXFlickrURLFactory::setTrustAnchorFile("");
    EXPECT_FALSE(KRXFlickrAssetLoader::loadFlickrURL(factory->URLForFindingPersonWithUserName("ann")));
    // The key travels in the query of each request, so a message that quoted the failing URL would
    // reveal it. All lines captured since the start are searched, including those of the untrusted
    // connection.
    for (const std::string& line : logs.linesOf("GXLog")) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    // One request each for ann, broken, down and empty. The fifth call ends at the certificate
    // check, before any HTTP request is sent.
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST(KRXFlickrRESTClientTest, AnImageLoadAsksForThePhotosSizesAndCompletesOnce) {
    vtest::TestRoot root;
    std::string certificate = root.pathFor("loopback.pem"), key = root.pathFor("loopback-key.pem");
    ASSERT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
    // The sizes name no image of the service's hosts, so no image can be loaded.
    vtest::LoopbackHTTPServer server(
        [](const vtest::HTTPRequestRecord&) {
            vtest::HTTPReply reply;
            reply.body = R"(<rsp stat="ok"><sizes><size label="Medium" width="500" height="375"
                source="https://tracker.test/1.jpg"/></sizes></rsp>)";
            return reply;
        },
        certificate, key);
    ServiceSettings settings("https://127.0.0.1:" + std::to_string(server.port()));
    KRXFlickrURLFactory::setTrustAnchorFile(certificate);
    auto loader = pf::make<KRXFlickrAssetLoader>();
    EXPECT_EQ(loader->queue()->maxConcurrentOperationCount(), 4);

    // An object without a photo id cannot be looked up, so no token comes back and no request is
    // made; the single request counted below depends on this.
    EXPECT_FALSE(loader->loadImageForObjectSizeCropCompletionHandler(pf::Value::dictionary(), {300, 200}, false, nullptr));
    pf::Value photo = pf::Value::dictionary({{"id", "123456"}, {"secret", "ab"}, {"farm", "5"}, {"server", "1"}});
    EXPECT_EQ(loader->imageKeyForObject(photo), "123456");
    // Atomic, so that the counter and the flag can be read here whichever thread runs the handler.
    std::atomic<int> completions{0};
    std::atomic<bool> failed{false};
    pf::Ref<pf::Object> token = loader->loadImageForObjectSizeCropCompletionHandler(
        photo, {300, 200}, false,
        [&](pf::Ref<KRXImage> image, std::optional<std::string>, std::optional<pf::Date>, pf::Ref<pf::Error> error) {
            // The outcome is stored before the counter rises. The wait below ends on the counter,
            // so by then the flag is already final.
            failed = !image && error;
            ++completions;
        });
    ASSERT_TRUE(token);
    // The wait is bounded, so a handler that is never called shows up as a failed count instead of
    // a test that hangs.
    vtest::runMainLoopUntil([&] { return completions != 0; }, 10);
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(failed.load());
    ASSERT_EQ(server.requests().size(), 1u);
    // The id of the photo object has to arrive as the photo_id of the sizes request.
    EXPECT_NE(server.requests()[0].target.find("photo_id=123456"), std::string::npos);
    // The load has finished by now, so this passes the token of a completed load.
    loader->cancelLoad(token);
}
