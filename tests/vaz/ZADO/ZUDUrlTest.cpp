#include "vaz/app/zud/ZUDUrl.h"

#include <gtest/gtest.h>

namespace {

using duzuraz::zud::ZUDUrl;

TEST(ZUDUrl, SplitsUrlsIntoTheirParts) {
    struct Case {
        const char* url;
        const char* protocol;
        const char* host;
        int port;
        const char* path;
        const char* query;
    } cases[] = {
        {"HTTPS://Ex.Com:8443/Path?Q=1", "https", "ex.com", 8443, "/Path", "Q=1"},
        {"http://h/x", "http", "h", 80, "/x", ""},
        {"https://h", "https", "h", 443, "", ""},
        {"ftp://h/x", "ftp", "h", -1, "/x", ""},
        {"http://h:/x", "http", "h", 0, "/x", ""},
        {"abc", "abc", "", -1, "", ""},
        {"http://h?q", "http", "h?q", 80, "", ""},
        {"http://h/a?b#c", "http", "h", 80, "/a", "b#c"},
    };
    for (const Case& c : cases) {
        ZUDUrl url(c.url);
        EXPECT_EQ(url.protocol(), c.protocol) << c.url;
        EXPECT_EQ(url.host(), c.host) << c.url;
        EXPECT_EQ(url.port(), c.port) << c.url;
        EXPECT_EQ(url.path(), c.path) << c.url;
        EXPECT_EQ(url.query(), c.query) << c.url;
    }
}

}  // namespace
