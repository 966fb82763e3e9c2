#include "platform/foundation/URL.h"


#include <gtest/gtest.h>

namespace {

using pf::URL;

TEST(URL, SplitsEveryComponent) {
    URL url = URL::URLWithString("HTTPS://Us%40er:p%3Ass@WWW.Example.COM:8443/a/b%20c/?x=1&y#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url.scheme(), "HTTPS");
    EXPECT_TRUE(url.isHTTPSURL());
    EXPECT_EQ(url.user(), "Us@er");
    EXPECT_EQ(url.password(), "p:ss");
    EXPECT_EQ(url.host(), "www.example.com");
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.percentEncodedPath(), "/a/b%20c/");
    EXPECT_EQ(url.path(), "/a/b c");
    EXPECT_EQ(url.query(), "x=1&y");
    EXPECT_EQ(url.fragment(), "frag");
    EXPECT_EQ(url.absoluteString(), "HTTPS://Us%40er:p%3Ass@www.example.com:8443/a/b%20c/?x=1&y#frag");

    URL v6 = URL::URLWithString("http://[::1]:80/");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6.host(), "::1");
    EXPECT_EQ(v6.port(), 80);

    URL bare = URL::URLWithString("mailto:someone@example.com");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare.host(), "");
    EXPECT_EQ(bare.port(), -1);
    EXPECT_EQ(bare.percentEncodedPath(), "someone@example.com");
}

TEST(URL, RefusesMalformedText) {
    const char* cases[] = {
        "",                         // nothing
        "no scheme here",           // spaces
        "/relative/path",           // not absolute
        "1http://a/",               // scheme must start with a letter
        "http://a b/",              // space in host
        "http://a/%zz",             // broken escape
        "http://a/%4",              // truncated escape
        "http://host:99999/",       // port out of range
        "http://host:8x/",          // port not a number
        "http://a@b@c/",            // two user infos
        "http://[::1/",             // unclosed IPv6 literal
        "http://a/\xC3\xA9",        // raw non-ASCII
        "http://a/<script>",        // characters a URL never holds
        "http://a/#frag#more",      // a second fragment mark
    };
    for (const char* text : cases) EXPECT_FALSE(URL::URLWithString(text)) << text;
}

// RFC 3986 section 5.4: normal and abnormal examples against one base.
TEST(URL, ResolvesReferencesLikeTheRFC) {
    URL base = URL::URLWithString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    struct Case { const char* reference; const char* expected; };
    const Case cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& c : cases) {
        URL resolved = URL::URLWithStringRelativeToURL(c.reference, base);
        ASSERT_TRUE(resolved) << c.reference;
        EXPECT_EQ(resolved.absoluteString(), c.expected) << "reference \"" << c.reference << "\"";
    }
    // A host-only base gets a root path for a relative path.
    EXPECT_EQ(URL::URLWithString("http://a?q").resolve("g").absoluteString(), "http://a/g");
    EXPECT_FALSE(base.resolve("g h"));
    EXPECT_FALSE(URL().resolve("g"));
    // Tens of thousands of dot segments resolve like a few.
    std::string many;
    for (int i = 0; i < 50000; ++i) many += "a/../";
    EXPECT_EQ(base.resolve(many + "g").absoluteString(), "http://a/b/c/g");
    EXPECT_EQ(base.resolve(many + "../../g/./").absoluteString(), "http://a/g/");
}

TEST(URL, ReadsAndWritesQueries) {
    URL url = URL::URLWithString("http://h/p?a=1&b=x%20y&&c&a=2&d=e=f");
    pf::Value raw = url.queryParameters();
    EXPECT_EQ(raw.count(), 4u);
    EXPECT_EQ(raw["a"].stringValue(), "2");  // the later part wins
    EXPECT_EQ(raw["b"].stringValue(), "x%20y");
    EXPECT_EQ(raw["c"].stringValue(), "");
    EXPECT_EQ(raw["d"].stringValue(), "e");  // pieces after a second "=" are dropped
    EXPECT_EQ(url.decodedQueryParameters()["b"].stringValue(), "x y");
    EXPECT_EQ(url.valueForParam("a"), "2");
    EXPECT_EQ(url.valueForParam("d"), std::nullopt);  // splits into more than a name and a value
    EXPECT_EQ(url.valueForParam("zz"), std::nullopt);
    EXPECT_EQ(URL::URLWithString("http://h/").queryParameters().count(), 0u);

    pf::Value parameters = pf::Value::dictionary(
        {{"name", "a b&c=d"}, {"n", 42}, {"skip", pf::Value::array()}, {"\xC3\xA9", "\xE2\x82\xAC"}});
    EXPECT_EQ(URL::queryStringFromDictionary(parameters), "n=42&name=a%20b%26c%3Dd&%C3%A9=%E2%82%AC");
    std::vector<std::string> order = {"name", "missing", "n"};
    EXPECT_EQ(URL::queryStringFromDictionary(parameters, &order), "name=a%20b%26c%3Dd&n=42");
    EXPECT_EQ(URL::queryStringFromDictionary(pf::Value::dictionary()), "");

    URL built = URL::URLWithStringQueryParameters("http://h/p", parameters);
    ASSERT_TRUE(built);
    EXPECT_EQ(built.decodedQueryParameters()["name"].stringValue(), "a b&c=d");
    EXPECT_EQ(built.decodedQueryParameters()["\xC3\xA9"].stringValue(), "\xE2\x82\xAC");
}

TEST(URL, PercentDecodingRefusesBrokenEscapesAndBytes) {
    EXPECT_EQ(URL::percentDecode("a%2Fb%C3%A9"), "a/b\xC3\xA9");
    EXPECT_EQ(URL::percentDecode("%"), std::nullopt);
    EXPECT_EQ(URL::percentDecode("%g0"), std::nullopt);
    EXPECT_EQ(URL::percentDecode("%FF"), std::nullopt);     // not UTF-8
    EXPECT_EQ(URL::percentDecode("%C3"), std::nullopt);     // truncated sequence
    EXPECT_EQ(URL::percentEncode("a/b c~"), "a%2Fb%20c~");
    EXPECT_EQ(URL::percentEncode("a/b", "/"), "a/b");
}

TEST(URL, MakesFileURLsFromPaths) {
    URL url = URL::fileURLWithPath("/var/mobile/My Files/a#b.plist");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.absoluteString(), "file:///var/mobile/My%20Files/a%23b.plist");
    EXPECT_EQ(url.path(), "/var/mobile/My Files/a#b.plist");
    EXPECT_EQ(url.lastPathComponent(), "a#b.plist");
    EXPECT_EQ(url.pathExtension(), "plist");
    EXPECT_EQ(URL::fileURLWithPath("/").path(), "/");
    EXPECT_EQ(URL::URLWithString("http://h/a/b/").path(), "/a/b");
    EXPECT_EQ(URL::URLWithString("http://h/a/b.JPG?x").pathExtension(), "JPG");
}

TEST(URL, ComparesByTextWithTheHostLowerCased) {
    EXPECT_EQ(URL::URLWithString("http://EXAMPLE.com/P"), URL::URLWithString("http://example.com/P"));
    EXPECT_NE(URL::URLWithString("http://example.com/P"), URL::URLWithString("http://example.com/p"));
    EXPECT_EQ(URL::URLWithString("http://h/p#x").URLWithoutFragment().absoluteString(), "http://h/p");
}

}  // namespace

TEST(URL, DescriptionsNeverCarryThePassword) {
    struct Case { const char* url; const char* description; };
    const Case cases[] = {
        {"http://user:secret@h:8080/p?q=1", "http://user:*****@h:8080/p?q=1"},
        {"ftp://user@h/p", "ftp://user@h/p"},
        {"http://h/p?password=x", "http://h/p?password=x"},
        {"http://u:@h/", "http://u:*****@h/"},
    };
    for (const auto& c : cases) {
        URL url = URL::URLWithString(c.url);
        ASSERT_TRUE(url) << c.url;
        EXPECT_EQ(url.description(), c.description);
        EXPECT_EQ(url.absoluteString(), c.url);  // the URL itself is unchanged
    }
}
