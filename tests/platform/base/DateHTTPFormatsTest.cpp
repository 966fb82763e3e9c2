/*
 * Checks the HTTP date parser against several accepted spellings of one moment and against
 * malformed text, then writes that moment back out and reads it again.
 */
#include "platform/base/Date.h"

#include <gtest/gtest.h>

namespace {

TEST(DateHTTPFormats, ReadsTheThreeHTTPDateFormsAndRefusesOthers) {
    const double expected = 784111777;  // 1994-11-06 08:49:37 UTC
    const char* accepted[] = {
        "Sun, 06 Nov 1994 08:49:37 GMT",
        "Sunday, 06-Nov-94 08:49:37 GMT",
        "Sun Nov  6 08:49:37 1994",
        "Sun, 06-Nov-1994 08:49:37 GMT",
    };
    for (const char* text : accepted) {
        std::optional<pf::Date> date = pf::Date::fromRFC1123(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(date->timeIntervalSince1970(), expected) << text;
    }
    // The February entry has well-formed fields but names a day that month lacks, and the last one
    // shows that a stray letter glued to the seconds spoils the whole text.
    const char* refused[] = {"", "tomorrow", "Sun, 06 Nov 1994", "Sun, 31 Feb 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37x GMT"};
    for (const char* text : refused) EXPECT_FALSE(pf::Date::fromRFC1123(text)) << text;

    pf::Date date = pf::Date::dateWithTimeIntervalSince1970(expected);
    EXPECT_EQ(date.rfc1123String(), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(pf::Date::fromRFC1123(date.rfc1123String()), date);
}

}  // namespace
