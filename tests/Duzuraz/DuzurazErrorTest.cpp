#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazLocalization.h"
#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <gtest/gtest.h>

namespace {

using E = DuzurazError;

struct EnglishMessages : ::testing::Test {
    EnglishMessages() { DuzurazLocalization::setPreferredLanguages({"en"}); }
};

TEST_F(EnglishMessages, DescriptionsNameTheCodeAndUpToTwoUnderneath) {
    const auto chain = [](std::vector<std::pair<const char*, int64_t>> errors) {
        pf::Ref<pf::Error> under;
        for (auto it = errors.rbegin(); it != errors.rend(); ++it)
            under = E::errorWithDomainCodeUnderlyingError(it->first, it->second, under);
        return under->localizedDescription();
    };
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_EQ(E::duzurazErrorWithCodeUnderlyingError(140, nullptr)->localizedDescription(), "Login in progress. (140)");
    EXPECT_TRUE(endsWith(chain({{DuzurazErrorDomain, 139}, {DuzurazErrorDomain, 145}, {DuzurazErrorDomain, 147}}),
                         "(139:145:147)"));
    EXPECT_TRUE(endsWith(chain({{DuzurazErrorDomain, 139},
                                {DuzurazErrorDomain, 145},
                                {DuzurazErrorDomain, 147},
                                {DuzurazErrorDomain, 148}}),
                         "(139:145:147)"));
    EXPECT_TRUE(
        endsWith(chain({{DuzurazErrorDomain, 139}, {"other.domain", 5}, {DuzurazErrorDomain, 147}}), "(139:147)"));
    EXPECT_TRUE(endsWith(chain({{DuzurazErrorDomain, 139}, {DuzurazInternalErrorDomain, 8}}), "(139:8)"));
    EXPECT_EQ(E::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
                  2000, pf::Value(), std::string("Service says no"), nullptr)
                  ->localizedDescription(),
              "Service says no");
    const pf::Ref<pf::Error> vizo = E::vizoErrorWithCodeUnderlyingError(static_cast<int32_t>(0xF0000005u), nullptr);
    EXPECT_EQ(E::duzurazErrorWithCodeUnderlyingError(143, vizo)->localizedDescription(), " (143:DZErr_BadParameter)");
    EXPECT_EQ(E::localizedMessageForVIZOErrorCode(0x12345), "DZErr");
    EXPECT_EQ(E::duzurazInternalErrorWithCodeUnderlyingError(8, nullptr)->localizedDescription(),
              "DuzurazInternalErrorDuzurazIdMissingInCookies (8)");
    EXPECT_EQ(E::duzurazInternalErrorWithCodeUnderlyingError(3, nullptr)->localizedDescription(),
              "DuzurazInternalErrorInvalidDiviceAccountKey (3)");
    EXPECT_EQ(E::errorWithDomainCodeUnderlyingError("other.domain", 3, nullptr)
                  ->userInfo()
                  .containsKey(pf::PFLocalizedDescriptionKey),
              false);
}

TEST_F(EnglishMessages, AFatalErrorTurnsNoLaterErrorIntoOne) {
    (void)E::duzurazErrorWithCodeUnderlyingError(143, nullptr);
    const pf::Ref<pf::Error> later = E::duzurazErrorWithCodeUnderlyingError(140, nullptr);
    EXPECT_EQ(later->code(), 140);
    EXPECT_FALSE(later->userInfo().containsKey(pf::PFUnderlyingErrorKey));
}

TEST_F(EnglishMessages, ExtraUserInfoAndTheUnderlyingErrorAreKept) {
    const pf::Ref<pf::Error> under = E::duzurazInternalErrorWithCodeUnderlyingError(4, nullptr);
    const pf::Ref<pf::Error> error =
        E::duzurazErrorWithCodeExtraUserInfoUnderlyingError(107, pf::Value::dictionary({{"zadoerror", 3}}), under);
    EXPECT_EQ(error->domain(), DuzurazErrorDomain);
    EXPECT_EQ(error->userInfo()["zadoerror"], pf::Value(3));
    EXPECT_EQ(error->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>(), under);
    EXPECT_NE(error->localizedDescription().find("couldn't be verified"), std::string::npos);
}

}  // namespace
