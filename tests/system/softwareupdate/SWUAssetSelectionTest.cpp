/*
 * Checks which offered updates suit an installed system and how they are ranked. One function
 * judges a single offer by release type, version and prerequisites, another compares two offers,
 * and the list function returns the accepted ones with the preferred one first. The reasons are
 * checked through log lines that the fixture collects with a sink, so the log level and component
 * have to be set before the calls.
 */
#include "system/softwareupdate/KRXSWUAssetSelection.h"

#include "platform/assets/ASAsset.h"
#include "platform/assets/ASConstants.h"
#include "platform/services/KRXLog.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pf::Value;

// A null type or prerequisite leaves its key out of the dictionary, so such an offer has a missing
// key and not an empty text.
Value offer(const char* version, const char* build, const char* type, const char* prereqVersion = nullptr,
            const char* prereqBuild = nullptr) {
    Value v = Value::dictionary({{"OSVersion", version}, {"Build", build}});
    if (type) v.setObjectForKey(type, "ReleaseType");
    if (prereqVersion) v.setObjectForKey(prereqVersion, "PrerequisiteOSVersion");
    if (prereqBuild) v.setObjectForKey(prereqBuild, "PrerequisiteBuild");
    return v;
}

const KRXSWUInstalledSystem kInstalled{"7.0", "12A100", "Customer"};

class SWUAssetSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        KRXLogSetLevel(5);
        KRXLogEnableComponent(kKRXSWULogComponent);
        // The sink captures this and would outlive the fixture, so TearDown has to take it out
        // again.
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            if (line.component == kKRXSWULogComponent) _lines.push_back(line.message);
        });
    }
    void TearDown() override {
        KRXLogSetTestSink(nullptr);
        KRXLogSetLevel(kKRXLogDefaultLevel);
    }
    // Compares whole lines, so spacing, a leading tab and the final full stop count.
    bool logged(const std::string& line) { return std::find(_lines.begin(), _lines.end(), line) != _lines.end(); }

    vtest::TestRoot _root;
    std::vector<std::string> _lines;
};

TEST_F(SWUAssetSelectionTest, UpdateMadeForTheInstalledSystemIsChosenOverTheCompleteOne) {
    std::vector<pf::Ref<ASAsset>> offered;
    for (Value v : {offer("7.1", "12B20", "Customer"), offer("7.1", "12B20", "Customer", "7.0", "12A100"),
                    offer("7.2", "12C5", "Beta")})
        offered.push_back(pf::make<ASAsset>(kASAssetTypeSoftwareUpdate, v));
    // The Beta offer is dropped although it has the highest version. The two 7.1 offers tie on the
    // target, and the one that requires 7.0/12A100 goes ahead of the complete one.
    auto candidates = KRXSWUCandidateAssetsInOrder(offered, kInstalled, false);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], offered[1]);
    EXPECT_TRUE(logged("Rejecting asset: different release types to 7.2/12C5 (Customer installed != Beta)."));
    EXPECT_TRUE(logged("Accepting asset: prereqs met for update to 7.1/12B20 (7.0/12A100 installed == 7.0/12A100 required)."));
    EXPECT_TRUE(logged("2 candidate assets remain."));
    EXPECT_TRUE(logged("\tAsset to: 7.1/12B20/Customer from: 7.0/12A100"));
}

TEST_F(SWUAssetSelectionTest, CandidateTestFollowsReleaseTypeVersionAndPrerequisites) {
    struct Case {
        const char* name;
        Value attributes;
        KRXSWUInstalledSystem installed;
        bool restore;
        bool accepted;
        const char* line;
    };
    const KRXSWUInstalledSystem untyped{"7.0", "12A100", ""};
    // A null line means that the reason is not checked. A restore turns two rules round:
    // 7.0/12A100 over itself is accepted, and prerequisites are refused even when they match.
    // Outside a restore the required build must match, so 12A99 against 12A100 fails, and a
    // required build without a version fails too.
    Case cases[] = {
        {"newer, other type", offer("8.0", "13A1", "Beta"), kInstalled, false, false, nullptr},
        {"missing type vs typed", offer("7.1", "12B20", nullptr), kInstalled, false, false, nullptr},
        {"missing type vs missing", offer("7.1", "12B20", nullptr), untyped, false, true,
         "Accepting asset: no prereqs: 7.1/12B20 offered / 7.0/12A100 installed."},
        {"prior version", offer("6.9", "11Z9", "Customer"), kInstalled, false, false,
         "Rejecting asset: prior version: 6.9/11Z9 offered / 7.0/12A100 installed."},
        {"same version", offer("7.0", "12A100", "Customer"), kInstalled, false, false,
         "Rejecting asset: same version: 7.0/12A100 offered / 7.0/12A100 installed."},
        {"same version, restore", offer("7.0", "12A100", "Customer"), kInstalled, true, true, nullptr},
        {"prereqs, restore", offer("7.1", "12B20", "Customer", "7.0", "12A100"), kInstalled, true, false,
         "Rejecting asset: prereqs during Restore."},
        {"prereqs not met", offer("7.1", "12B20", "Customer", "7.0", "12A99"), kInstalled, false, false,
         "Rejecting asset: prereqs not met for update to 7.1/12B20 (7.0/12A100 installed != 7.0/12A99 required)."},
        {"prereq build only", offer("7.1", "12B20", "Customer", nullptr, "12A100"), kInstalled, false, false, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines left from the row before could otherwise satisfy the search.
        _lines.clear();
        EXPECT_EQ(KRXSWUAssetIsCandidate(c.attributes, c.installed, c.restore), c.accepted);
        if (c.line) {
            EXPECT_TRUE(logged(c.line));
        }
    }
}

TEST_F(SWUAssetSelectionTest, OrderTakesNewerTargetsThenNewerPrerequisites) {
    Value full71 = offer("7.1", "12B20", "Customer");
    Value from70 = offer("7.1", "12B20", "Customer", "7.0", "12A100");
    Value from705 = offer("7.1", "12B20", "Customer", "7.0.5", "12A200");
    Value full72 = offer("7.2", "12C1", "Customer");
    EXPECT_TRUE(KRXSWUAssetComesBefore(full72, from70));
    EXPECT_FALSE(KRXSWUAssetComesBefore(from70, full72));
    EXPECT_TRUE(KRXSWUAssetComesBefore(from70, full71));
    EXPECT_FALSE(KRXSWUAssetComesBefore(full71, from70));
    // The target is the same, so the prerequisites decide: 7.0.5 is newer than 7.0.
    EXPECT_TRUE(KRXSWUAssetComesBefore(from705, from70));
    // An offer does not come before itself, which a strict ordering needs if it is to be used for
    // sorting.
    EXPECT_FALSE(KRXSWUAssetComesBefore(full71, full71));
}

}  // namespace
