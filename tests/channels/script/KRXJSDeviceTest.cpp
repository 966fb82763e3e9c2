/*
 * Evaluates script expressions against krx.device and against native locale objects, and compares
 * the JSON text or string that comes back. The device tests change state outside the context, such
 * as preferences, the display name provider or the main display, and then read through the context
 * made earlier, so a value fixed when the context was created would fail. The locale tests first
 * place a native locale under a global name and then call its methods from script. Tables hold the
 * values and the raised messages, and a failure prints the expression it came from.
 */
#include "channels/script/KRXJSDevice.h"
#include "channels/script/KRXJSYXLocale.h"

#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "tests/channels/script/ScriptViewTestSupport.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"

#include <regex>

using namespace vtest;

namespace {

class KRXJSDeviceTest : public ScriptViewTest {
protected:
    pf::Ref<KRXJSContext> context = make(KRXJSContext::kKRXJSContextConfigurationApplication);
};

TEST_F(KRXJSDeviceTest, TheUdidIsTheChannelsOwnIdentifierAndEachReadIsLogged) {
    const std::string udid = value(context, "krx.device.udid").stringValue();
    EXPECT_EQ(udid, KRXDevice::channelIdentifierForNamespace("m"));
    EXPECT_NE(udid, KRXDevice::serialNumber());
    (void)value(context, "krx.device.udid");
    // The first read and the discarded second one must give one notice apiece, so a notice logged
    // once per context would count 1 here. Lines are compared whole, and the count is taken before
    // idForVendor is read.
    size_t deprecations = 0;
    for (const std::string& line : lines()) deprecations += line == "DEPRECATED krx.device.udid; Use krx.device.idForVendor instead";
    EXPECT_EQ(deprecations, 2u);

    const std::string vendor = value(context, "krx.device.idForVendor").stringValue();
    // The pattern asks for an uppercase UUID whose third group starts with 5, the version of
    // name-based UUIDs, and whose fourth starts with 8, 9, A or B, the standard variant. The next
    // read must give the same text, so an identifier made afresh at each read would fail.
    EXPECT_TRUE(std::regex_match(vendor, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))) << vendor;
    EXPECT_EQ(value(context, "krx.device.idForVendor").stringValue(), vendor);
    // Another channel sees another box.
    auto other = make(KRXJSContext::kKRXJSContextConfigurationApplication, makeScriptMerchant("other"));
    EXPECT_NE(value(other, "krx.device.idForVendor").stringValue(), vendor);
}

TEST_F(KRXJSDeviceTest, ValuesFollowTheSettingsAndAreReadOnly) {
    sharedDorvanePreferences()->setBoolForKey(false, "LumoraStorePreferHDVideo");
    EXPECT_EQ(json(context, "[krx.device.preferredVideoFormat, krx.device.preferredVideoPreviewFormat]"), R"(["SD","SD"])");
    sharedDorvanePreferences()->setBoolForKey(true, "LumoraStorePreferHDVideo");
    sharedDorvanePreferences()->setBoolForKey(true, "LumoraStoreShouldPreviewsBeHD");
    EXPECT_EQ(json(context, "[krx.device.preferredVideoFormat, krx.device.preferredVideoPreviewFormat]"), R"(["HD","HD"])");
    EXPECT_EQ(json(context, "typeof krx.device.isInRetailDemoMode"), R"("boolean")");
    EXPECT_EQ(json(context, "typeof krx.device.softwareVersion"), R"("string")");
    // In non-strict script a refused write or delete raises nothing, so the function runs on to
    // its typeof. A delete that had worked would leave "undefined" as the answer.
    EXPECT_EQ(json(context, "(function(){ krx.device.udid = 'x'; delete krx.device.language; return typeof krx.device.language; })()"),
              R"("string")");
    KRXJSDeviceSetDisplayNameProvider([] { return std::string("Living Room"); });
    EXPECT_EQ(json(context, "krx.device.displayName"), R"("Living Room")");
    // The provider is set through a free function and not on the context, so it would outlast this
    // test if it were not put back to null.
    KRXJSDeviceSetDisplayNameProvider(nullptr);
}

TEST_F(KRXJSDeviceTest, TheScreenFrameIsTheDisplaysModeOr720) {
    pf::Ref<PFDisplay> previous = PFDisplay::mainDisplay();
    pf::Ref<GXDisplayManager> manager = GXDisplayManager::sharedInstance();
    // Puts a display with the given modes in place of the current one. The manager is handed the
    // same display and then recomputes its modes, since its current and potential modes are what
    // the test goes on to read.
    auto use = [&](const char* modes) {
        auto display = pf::make<PFDisplay>(PFDisplay::parseModes(modes), std::vector<pf::Ref<PFDisplayMode>>{});
        PFDisplay::setMainDisplay(display);
        manager->_setDisplay(display);
        manager->_computeAllModesForDisplay();
    };
    // An empty mode list leaves the manager without a current mode, which is the case where the
    // frame falls back to 1280x720.
    use("");
    ASSERT_FALSE(manager->currentMode());
    EXPECT_EQ(json(context, "krx.device.screenFrame"), R"({"x":0,"y":0,"width":1280,"height":720})");
    use("1920x1080,1280x720");
    // Picks the first potential mode that is 1920 wide and makes it current, so the frame has to
    // change from the fallback to 1920x1080.
    for (const auto& mode : manager->allPotentialModes()) {
        if (mode->width() != 1920) continue;
        ASSERT_TRUE(manager->_setCurrentMode(*mode));
        break;
    }
    EXPECT_EQ(json(context, "krx.device.screenFrame"), R"({"x":0,"y":0,"width":1920,"height":1080})");
    // The main display and the shared manager belong to the process, so both get the earlier
    // display back and the modes are computed once more.
    PFDisplay::setMainDisplay(previous);
    manager->_setDisplay(previous);
    manager->_computeAllModesForDisplay();
}

class KRXJSYXLocaleTest : public ScriptViewTest {
protected:
    // Makes `name` an YXLocale object of the identifier, as a native locale handed to a script is.
    void locale(const std::string& name, const std::string& identifier) {
        // If no locale comes back for the identifier, the name stays unset and the script that
        // uses it fails. ASSERT_TRUE returns from the function it stands in, which is why the
        // helper is void.
        ASSERT_TRUE(context->evaluateSynchronously([name, identifier](JSContextRef js) {
            pf::Ref<KRXJSYXLocale> locale = KRXJSYXLocale::initWithLocaleContext(identifier, js);
            if (locale) KRXJSSetProperty(js, JSContextGetGlobalObject(js), name, locale->jsObjectRef(), 0, nullptr);
        }));
    }
    pf::Ref<KRXJSContext> context = make(KRXJSContext::kKRXJSContextConfigurationDataClient);
};

TEST_F(KRXJSYXLocaleTest, EveryContextHasTheNineteenKeysNamedAfterThemselves) {
    EXPECT_EQ(json(context, "krx.YXLocaleIdentifier"), R"("YXLocaleIdentifier")");
    EXPECT_EQ(json(context, "krx.YXLocaleAlternateQuotationEndDelimiterKey"), R"("YXLocaleAlternateQuotationEndDelimiterKey")");
    // Counting the names by their prefix catches an extra key as well as a missing one. The typeof
    // check below shows that the YXLocale type itself is not a global of the script.
    EXPECT_EQ(json(context, "Object.keys(krx).filter(function(k) { return k.indexOf('YXLocale') == 0; }).length"), "19");
    EXPECT_EQ(json(context, "typeof YXLocale"), R"("undefined")");
}

TEST_F(KRXJSYXLocaleTest, ValuesComeFromTheLocaleData) {
    locale("us", "en_US");
    locale("de", "de_DE");
    // Expected values are JSON text: strings keep their quotes, and the metric flag is the number
    // 0 or 1 and not a boolean. The last row passes a number as the value, which gives undefined
    // and raises nothing.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"us.localeIdentifier", R"("en_US")"},
        {"us.objectForKey(krx.YXLocaleUsesMetricSystem)", "0"},
        {"de.objectForKey(krx.YXLocaleUsesMetricSystem)", "1"},
        {"de.objectForKey(krx.YXLocaleDecimalSeparator)", R"(",")"},
        {"us.objectForKey(krx.YXLocaleDecimalSeparator)", R"(".")"},
        {"de.objectForKey(krx.YXLocaleCountryCode)", R"("DE")"},
        {"de.objectForKey(krx.YXLocaleLanguageCode)", R"("de")"},
        {"de.objectForKey(krx.YXLocaleCurrencyCode)", R"("EUR")"},
        {"us.displayNameForKey_value(krx.YXLocaleCountryCode, 'DE')", R"("Germany")"},
        {"de.displayNameForKey_value(krx.YXLocaleLanguageCode, 'en')", R"("Englisch")"},
        {"us.displayNameForKey_value(krx.YXLocaleCountryCode, 5)", "undefined"},
    };
    for (const auto& c : cases) EXPECT_EQ(json(context, c.expression), c.expected) << c.expression;
}

TEST_F(KRXJSYXLocaleTest, ArgumentErrorsRaiseTheirTexts) {
    locale("us", "en_US");
    // The calendar row names the type of a value that cannot be passed to a script, while the
    // script code row ends in "(null)", so both reach the same check with a different type name.
    const struct {
        const char* expression;
        const char* message;
    } cases[] = {
        {"us.objectForKey()", "objectForKey: expected 1 Object argument but got 0 arguments."},
        {"us.objectForKey('')", "objectForKey: nil or empty key"},
        {"us.objectForKey(krx.YXLocaleCalendar)", "objectForKey: Unsupported value type YXCalendar"},
        {"us.objectForKey(krx.YXLocaleScriptCode)", "objectForKey: Unsupported value type (null)"},
        {"us.displayNameForKey_value('a')", "displayNameForKey_value: expected 2 Object arguments but got 1 arguments."},
        {"us.displayNameForKey_value(null, 'x')", "displayNameForKey_value: nil or empty key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(context, std::string("(function(){ try { ") + c.expression + "; return ''; } catch (e) { return e.message; } })()")
                      .stringValue(),
                  c.message)
            << c.expression;
}

}  // namespace
