/*
 * Checks how an Authorization header is parsed into a keyed record and how digest nonces and
 * responses are made and verified. The tests build on one another: parsing first, then the nonce
 * with its built-in check and lifetime, then the response hash, and finally ShDigestVerify, which
 * uses them all. Several expected hashes come from Python's hashlib, so the code is not merely
 * compared with itself. Tests about age replace the clock and move it by hand. Verification
 * remembers the nonce counts it has accepted, so the order of calls within a test matters.
 */
#include "mediacore/sharing/ShAuthentication.h"

#include "mediacore/runtime/LMDate.h"
#include "platform/base/Date.h"

#include "tests/mediacore/sharing/ShellCommand.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The caller passes text that is already base64. The false asks for the non-legacy form.
pf::Value basic(const std::string& base64) { return ShAuthorizationParse(pf::Value("Basic " + base64), false); }

TEST(ShAuthorizationParse, BasicSplitsAtTheFirstColonOnly) {
    pf::Value record = basic("dXNlcjpwYTpzcw==");  // user:pa:ss
    EXPECT_EQ(record["Scheme"], pf::Value("Basic"));
    EXPECT_EQ(record["username"], pf::Value("user"));
    // A password may contain colons of its own, so the text is split at the first one and the rest
    // is left alone.
    EXPECT_EQ(record["password"], pf::Value("pa:ss"));

    pf::Value noColon = basic("dXNlcnBhc3M=");  // userpass
    // Decoded text without a colon yields neither a name nor a password, leaving a single entry in
    // the record.
    EXPECT_EQ(noColon.count(), 1u);

    // Characters outside the alphabet are skipped, the scheme is matched case-blind.
    pf::Value spaced = ShAuthorizationParse(pf::Value("bAsIc dXNl\ncjp4"), false);
    // The line break falls in the middle of the base64 text. Skipping it joins both halves, and
    // the name and password come out whole.
    EXPECT_EQ(spaced["username"], pf::Value("user"));
    EXPECT_EQ(spaced["password"], pf::Value("x"));
}

TEST(ShAuthorizationParse, DigestParametersAreLowerCasedAndUnquoted) {
    // The header mixes what clients may send: names in any case, quoted and bare values, a tab as
    // separator and blanks around '='.
    pf::Value record = ShAuthorizationParse(
        pf::Value("digest USERNAME=\"user\", Realm=\"daap\", nonce=00AB12, uri=\"/login?a=1\",\tresponse = \"ff00\""),
        false);
    // Parameter names are lower-cased, but values and the scheme keep the spelling they came with,
    // as 00AB12 below shows as well.
    EXPECT_EQ(record["Scheme"], pf::Value("digest"));
    EXPECT_EQ(record["username"], pf::Value("user"));
    EXPECT_EQ(record["realm"], pf::Value("daap"));
    EXPECT_EQ(record["nonce"], pf::Value("00AB12"));
    // Inside quotes '=' and '?' are plain text, so the whole URI stays one value.
    EXPECT_EQ(record["uri"], pf::Value("/login?a=1"));
    EXPECT_EQ(record["response"], pf::Value("ff00"));
    // Five parameters plus the Scheme entry.
    EXPECT_EQ(record.count(), 6u);

    // An escaped quote stays escaped; a broken parameter ends the list and keeps what came before.
    pf::Value escaped =
        ShAuthorizationParse(pf::Value("Digest username=\"a\\\"b\", realm \"daap\", nonce=1"), false);
    // The stored value is the four characters a, backslash, quote, b. The escaped quote does not
    // end the string, and the backslash is not removed.
    EXPECT_EQ(escaped["username"], pf::Value("a\\\"b"));
    EXPECT_FALSE(escaped.containsKey("realm"));
    // nonce=1 is well formed but stands behind the realm that lacks its '=', and parsing stops
    // there.
    EXPECT_FALSE(escaped.containsKey("nonce"));

    pf::Value unterminated = ShAuthorizationParse(pf::Value("Digest a=1, b=\"open"), false);
    EXPECT_EQ(unterminated["a"], pf::Value("1"));
    // A value whose closing quote is missing is dropped whole and not kept as "open".
    EXPECT_FALSE(unterminated.containsKey("b"));
}

TEST(ShAuthorizationParse, OddValues) {
    // A null header gives null, while text that names no scheme gives an empty record. Callers can
    // tell the two apart.
    EXPECT_TRUE(ShAuthorizationParse(pf::Value(), false).isNull());
    // The literal is split because a hex escape takes all hex digits that follow: written
    // together, the B and the a would become part of the escape.
    EXPECT_EQ(ShAuthorizationParse(pf::Value("\x01" "Basic"), false).count(), 0u);
    EXPECT_EQ(ShAuthorizationParse(pf::Value(""), false).count(), 0u);
    pf::Value other = ShAuthorizationParse(pf::Value("Bearer abc=def"), false);
    // For a scheme other than Basic and Digest just the scheme is recorded, so abc=def is not
    // taken for a parameter.
    EXPECT_EQ(other.count(), 1u);
    EXPECT_EQ(other["Scheme"], pf::Value("Bearer"));
    // Latin-1 when legacy: a character outside it cannot become text.
    EXPECT_TRUE(ShAuthorizationParse(pf::Value("Basic \xE2\x82\xAC"), true).isNull());
}

TEST(ShDigestNonce, ChecksItselfInItsOwnCaseOnly) {
    for (bool legacy : {false, true}) {
        pf::Value nonce = ShDigestMakeNonce(legacy);
        std::string text = nonce.stringValue();
        // A nonce is eight hex digits of time followed by a 32-digit hash.
        ASSERT_EQ(text.size(), 40u);
        EXPECT_TRUE(ShDigestCheckNonce(nonce, legacy));
        // Upper and lower case differ only in letters. A nonce that happened to be all digits
        // would pass in both forms, so the expectation follows the text and does not assume a
        // letter.
        bool hasLetter = text.find_first_not_of("0123456789") != std::string::npos;
        EXPECT_EQ(ShDigestCheckNonce(nonce, !legacy), !hasLetter);
        for (size_t i = 0; i < text.size(); ++i) {
            std::string changed = text;
            // The replacement always differs from the original: '0' becomes '1' and everything
            // else becomes '0'. Changing any one digit, of the time or of the hash, must spoil the
            // nonce.
            changed[i] = changed[i] == '0' ? '1' : '0';
            EXPECT_FALSE(ShDigestCheckNonce(pf::Value(changed), legacy)) << "character " << i;
        }
        EXPECT_FALSE(ShDigestCheckNonce(pf::Value(text.substr(0, 39)), legacy));
        EXPECT_FALSE(ShDigestCheckNonce(pf::Value(text + "0"), legacy));
    }
    // Forty characters leave no room for the terminating zero. The call needs 41 bytes and reports
    // an error for less.
    char small[40];
    EXPECT_EQ(ShDigestMakeNonceText(small, sizeof(small), false), -50);
}

TEST(ShDigestNonce, GoesStaleAfterItsLifetime) {
    // The clock has to be replaced before the nonce is made, so that the time inside the nonce and
    // the time it is checked against come from the same source.
    mctest::ManualUpTimeClock clock;
    pf::Value nonce = ShDigestMakeNonce(false);
    // Starting at true shows that a successful check really writes false.
    bool stale = true;
    // The lifetime is inclusive: a nonce exactly that old still passes, and one second more makes
    // it stale.
    clock.advanceSeconds(kShDigestNonceLifetime);
    EXPECT_TRUE(ShDigestCheckNonce(nonce, false, &stale));
    EXPECT_FALSE(stale);
    clock.advanceSeconds(1);
    EXPECT_FALSE(ShDigestCheckNonce(nonce, false, &stale));
    EXPECT_TRUE(stale);

    // One that claims a moment too far ahead of the clock is stale as well.
    char ahead[41];
    // A nonce is assembled by hand with a correct hash, so its time alone can be at fault.
    // snprintf writes eight digits and a zero, hence the 9. The hash then starts at offset 8, over
    // that zero, and fills the remaining 33 bytes with 32 digits and its own terminator.
    std::snprintf(ahead, 9, "%08X", LMGetDateTime() + kShDigestNonceLead + 1);
    ASSERT_EQ(ShDigestHashHex(std::string(ahead, 8).c_str(), ahead + 8, 33, false), 0);
    EXPECT_FALSE(ShDigestCheckNonce(pf::Value(ahead), false, &stale));
    EXPECT_TRUE(stale);
    // A nonce exactly at the permitted lead is accepted, so this limit is inclusive too.
    std::snprintf(ahead, 9, "%08X", LMGetDateTime() + kShDigestNonceLead);
    ASSERT_EQ(ShDigestHashHex(std::string(ahead, 8).c_str(), ahead + 8, 33, false), 0);
    EXPECT_TRUE(ShDigestCheckNonce(pf::Value(ahead), false, &stale));
}

TEST(ShDigestNonce, ANonceMadeJustBeforeTheClocksLow32BitsWrapIsFreshJustAfter) {
    // Local seconds since 1904 pass 2^32 on 2040-02-06; a day before that in every zone, then
    // five seconds short of it.
    mctest::ManualUpTimeClock clock(*pf::Date::fromISO8601("2040-02-05T00:00:00Z"));
    // The step is worked out from the local time, so the test lands on the same second in every
    // time zone.
    clock.advanceSeconds(double((int64_t(1) << 32) - 5 - LMGetDateTime64()));
    ASSERT_EQ(LMGetDateTime64(), (int64_t(1) << 32) - 5);
    const pf::Value nonce = ShDigestMakeNonce(false);
    // FFFFFFFB is 2^32 - 5. Ten seconds later the low 32 bits read 5, and 5 - FFFFFFFB taken
    // modulo 2^32 is 10. A plain signed comparison would place the nonce far in the future.
    EXPECT_EQ(nonce.stringValue().substr(0, 8), "FFFFFFFB");
    clock.advanceSeconds(10);
    bool stale = true;
    EXPECT_TRUE(ShDigestCheckNonce(nonce, false, &stale));
    EXPECT_FALSE(stale);
    // Ten seconds have already passed, so this brings the age to the lifetime plus one.
    clock.advanceSeconds(kShDigestNonceLifetime - 10 + 1);
    EXPECT_FALSE(ShDigestCheckNonce(nonce, false, &stale));
    EXPECT_TRUE(stale);
}

TEST(ShDigestResponse, MatchesRFC2617InLegacyFormAndIsUpperCaseOtherwise) {
    pf::Value nonce = ShDigestMakeNonce(true);
    pf::Value ha1 = ShDigestHA1(pf::Value("user"), pf::Value("daap"), pf::Value("secret"), true);
    pf::Value response = ShDigestResponse(ha1, nonce, pf::Value("GET"), pf::Value("/login"), true);
    // The script computes MD5(HA1:nonce:MD5(method:uri)) in lower-case hex. The nonce is passed as
    // its argument and needs no quoting, since it holds just hex digits.
    std::string expected = mctest::runCommand(
        "python3 -c 'import hashlib,sys; h=lambda s: hashlib.md5(s.encode()).hexdigest();"
        " print(h(h(\"user:daap:secret\")+\":\"+sys.argv[1]+\":\"+h(\"GET:/login\")), end=\"\")' " +
        nonce.stringValue());
    EXPECT_EQ(response.stringValue(), expected);

    pf::Value upper = ShDigestHA1(pf::Value("user"), pf::Value("daap"), pf::Value("secret"), false);
    EXPECT_EQ(upper.stringValue().size(), 32u);
    EXPECT_EQ(upper.stringValue().find_first_of("abcdef"), std::string::npos);
    // The first argument must be a complete 32-digit HA1. Anything as short as this gives null
    // instead of a response.
    EXPECT_TRUE(ShDigestResponse(pf::Value("short"), nonce, pf::Value("GET"), pf::Value("/"), false).isNull());
}

// extra is appended as it stands, so it must begin with its own comma. The realm and the URI are
// fixed here, and the responses in the tests below must be computed with the same "DAAP" and
// "/login".
pf::Value digestRecord(const std::string& response, const pf::Value& nonce, const std::string& extra = "") {
    return ShAuthorizationParse(pf::Value("Digest username=\"user\", realm=\"DAAP\", nonce=\"" + nonce.stringValue() +
                                          "\", uri=\"/login\", response=\"" + response + "\"" + extra),
                                false);
}

TEST(ShDigestVerify, AcceptsBothHexFormsAndRefusesReplays) {
    pf::Value nonce = ShDigestMakeNonce(false);
    pf::Value password("secret");
    pf::Value upper = ShDigestResponse(ShDigestHA1(pf::Value("user"), pf::Value("DAAP"), password, false), nonce,
                                       pf::Value("GET"), pf::Value("/login"), false);
    EXPECT_EQ(ShDigestVerify(digestRecord(upper.stringValue(), nonce), pf::Value("GET"), password, false),
              ShDigestVerdict::Accepted);
    // The method is part of the hash, so a response made for GET does not serve a POST.
    EXPECT_EQ(ShDigestVerify(digestRecord(upper.stringValue(), nonce), pf::Value("POST"), password, false),
              ShDigestVerdict::Refused);
    EXPECT_EQ(ShDigestVerify(digestRecord(upper.stringValue(), nonce), pf::Value("GET"), pf::Value("other"), false),
              ShDigestVerdict::Refused);

    // The RFC 2617 form with qop, as browsers and curl send it.
    std::string qopResponse = mctest::runCommand(
        "python3 -c 'import hashlib,sys; h=lambda s: hashlib.md5(s.encode()).hexdigest();"
        " print(h(h(\"user:DAAP:secret\")+\":\"+sys.argv[1]+\":00000002:abc:auth:\"+h(\"GET:/login\")), end=\"\")' " +
        nonce.stringValue());
    pf::Value qop = digestRecord(qopResponse, nonce, ", qop=auth, nc=00000002, cnonce=\"abc\"");
    EXPECT_EQ(ShDigestVerify(qop, pf::Value("GET"), password, false), ShDigestVerdict::Accepted);
    // The very same header is refused the second time, because count 2 has been used for this
    // nonce and cnonce.
    EXPECT_EQ(ShDigestVerify(qop, pf::Value("GET"), password, false), ShDigestVerdict::Refused);
    // Another client given the same nonce in the same second counts on its own.
    pf::Value lowerHA1 = ShDigestHA1(pf::Value("user"), pf::Value("DAAP"), password, true);
    // The qop form hashes HA1:nonce:count:cnonce:qop:HA2. Passing the joined middle part in place
    // of the nonce makes the plain function produce exactly that.
    pf::Value other = ShDigestResponse(lowerHA1, pf::Value(nonce.stringValue() + ":00000001:other:auth"),
                                       pf::Value("GET"), pf::Value("/login"), true);
    pf::Value otherClient = digestRecord(other.stringValue(), nonce, ", qop=auth, nc=00000001, cnonce=\"other\"");
    // Count 1 is lower than the 2 already seen from "abc", yet it passes, because counts are kept
    // per cnonce and not per nonce alone.
    EXPECT_EQ(ShDigestVerify(otherClient, pf::Value("GET"), password, false), ShDigestVerdict::Accepted);

    pf::Value foreign = pf::Value(std::string(40, '0'));
    EXPECT_EQ(ShDigestVerify(digestRecord(upper.stringValue(), foreign), pf::Value("GET"), password, false),
              ShDigestVerdict::Refused);
    // A Basic record is refused here even though it parses.
    EXPECT_EQ(ShDigestVerify(basic("dXNlcjpzZWNyZXQ="), pf::Value("GET"), password, false), ShDigestVerdict::Refused);
}

TEST(ShDigestVerify, ReportsAnAgedNonceAsStale) {
    mctest::ManualUpTimeClock clock;
    pf::Value nonce = ShDigestMakeNonce(false);
    pf::Value response = ShDigestResponse(ShDigestHA1(pf::Value("user"), pf::Value("DAAP"), pf::Value("pw"), false),
                                          nonce, pf::Value("GET"), pf::Value("/login"), false);
    // The response itself is correct, so age is the one thing wrong with it. That is what
    // separates StaleNonce from Refused.
    clock.advanceSeconds(kShDigestNonceLifetime + 1);
    EXPECT_EQ(ShDigestVerify(digestRecord(response.stringValue(), nonce), pf::Value("GET"), pf::Value("pw"), false),
              ShDigestVerdict::StaleNonce);
    // Without the password the aged nonce tells nothing more than a fresh one would.
    EXPECT_EQ(ShDigestVerify(digestRecord(response.stringValue(), nonce), pf::Value("GET"), pf::Value("other"), false),
              ShDigestVerdict::Refused);
}

}  // namespace
