#include "Duzuraz/URLDecode.h"
#include "Duzuraz/URLEncode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(URLEncode, KeepsOnlyUnreservedCharacters) {
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"a b+c&d=é", "a%20b%2Bc%26d%3D%C3%A9"},
        {"~a-b_c.d", "~a-b_c.d"},
        {"a/b?c", "a%2Fb%3Fc"},
        {"!*'()%", "%21%2A%27%28%29%25"},
        {std::string("\x00\xff", 2), "%00%FF"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(urlEncodeByReplacingPercentEscapesUsingEncoding(c.text), c.encoded) << c.text;
        EXPECT_EQ(urlDecodeByReplacingPercentEscapesUsingEncoding(c.encoded), c.text == std::string("\x00\xff", 2)
                                                                                  ? std::nullopt
                                                                                  : std::optional<std::string>(c.text))
            << "decoding undoes encoding of " << c.encoded;
    }
}

TEST(URLEncode, DecodesEscapesOnlyAndRefusesBrokenUTF8) {
    const struct {
        std::string text;
        std::optional<std::string> decoded;
    } cases[] = {
        {"a%2Bb+c", "a+b+c"},
        {"%FF", std::nullopt},
        {"%C3%A9%e2%82%ac", "é€"},
        {"%41%2b", "A+"},
        {"100%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz%41", std::nullopt},
        {"%C3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(urlDecodeByReplacingPercentEscapesUsingEncoding(c.text), c.decoded) << c.text;
}
