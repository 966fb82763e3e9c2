#include "platform/services/KRXJavaScriptValue.h"

#include "platform/base/Value.h"
#include "platform/services/KRXJSObject.h"
#include "tests/platform/services/JavaScriptTestSupport.h"

#include <gtest/gtest.h>

using namespace krxjstest;

namespace {

class KRXJavaScriptValueTest : public JavaScriptTest {
protected:
    void SetUp() override {
        JavaScriptTest::SetUp();
        context = makeContext();
    }
    void TearDown() override {
        destroyAndWait(context);
        JavaScriptTest::TearDown();
    }
    pf::Ref<KRXJavaScriptContext> context;
};

std::string bytesOf(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += pf::format("%02X ", unsigned(c));
    if (!out.empty()) out.pop_back();
    return out;
}

// Turns itself into a script object with one property.
class Copying final : public pf::Object, public KRXJSValueCopying {
public:
    JSValueRef jsCopyObjectWithContextWithException(JSContextRef context, JSValueRef* exception) override {
        JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
        KRXJSSetYXProperty(context, object, "kind", "copied", kJSPropertyAttributeNone, exception);
        return object;
    }

private:
    ~Copying() override = default;
};

class Opaque final : public pf::Object {
public:
    std::string description() const override { return "<Opaque>"; }

private:
    ~Opaque() override = default;
};

}  // namespace

TEST_F(KRXJavaScriptValueTest, NativeValuesBecomeScriptValues) {
    runInside(context, [&](JSContextRef js) {
        pf::Value dictionary = pf::Value::dictionary({
            {"a", 1},
            {"b", pf::Value::array({true, nullptr, 2.5})},
            {"d", pf::Date(0)},
            {"data", pf::Value::data("hi", 2)},
        });
        JSValueRef exception = nullptr;
        JSValueRef value = KRXJSValueFromYXObject(js, dictionary, &exception);
        ASSERT_TRUE(value);
        JSStringRef json = JSValueCreateJSONString(js, value, 0, nullptr);
        EXPECT_EQ(KRXYXStringFromJSString(json), R"({"a":1,"b":[true,null,2.5],"d":"2001-01-01T00:00:00.000Z","data":"aGk="})");
        JSStringRelease(json);

        value = KRXJSValueFromYXObject(js, pf::Value(pf::make<Copying>()), &exception);
        EXPECT_EQ(KRXYXObjectFromJSValue(js, value, nullptr), pf::Value::dictionary({{"kind", "copied"}}));

        EXPECT_EQ(KRXJSValueFromYXObject(js, pf::Value(pf::make<Opaque>()), &exception), nullptr);
        EXPECT_EQ(KRXYXStringFromException(js, exception), "Error: KRXJSValueFromYXObject cannot convert <Opaque>");
    });
}

TEST_F(KRXJavaScriptValueTest, ScriptValuesBecomeNativeValues) {
    runInside(context, [&](JSContextRef js) {
        struct Case {
            const char* script;
            pf::Value expected;
        };
        const Case cases[] = {
            {"null", nullptr},
            {"undefined", nullptr},
            {"false", false},
            {"9007199254740992", int64_t(9007199254740992)},
            {"-9007199254740992", int64_t(-9007199254740992)},
            {"9007199254740994", 9007199254740994.0},
            {"1.5", 1.5},
            {"'text'", "text"},
            {"new Date(978307200000)", pf::Date(0)},
            {"[1, 'two', [null]]", pf::Value::array({1, "two", pf::Value::array({nullptr})})},
            {"({x: 1, y: 1.5, u: undefined, f: function(){}})", pf::Value::dictionary({{"x", 1}, {"y", 1.5}})},
        };
        for (const auto& c : cases) {
            JSValueRef exception = nullptr;
            JSValueRef value = KRXJSEvaluateScript(js, std::string("(") + c.script + ")", "", &exception);
            ASSERT_TRUE(value) << c.script;
            pf::Value converted = KRXYXObjectFromJSValue(js, value, &exception);
            EXPECT_EQ(converted, c.expected) << c.script;
            EXPECT_EQ(converted.type(), c.expected.type()) << c.script;
        }
    });
}

TEST_F(KRXJavaScriptValueTest, TextKeepsEveryUnitAndReplacesIllFormedParts) {
    runInside(context, [&](JSContextRef js) {
        EXPECT_EQ(bytesOf(*KRXYXStringFromJSValue(js, KRXJSEvaluateScript(js, "'a\\uD800b'", "", nullptr))), "61 EF BF BD 62");
        EXPECT_EQ(KRXYXStringFromJSValue(js, KRXJSEvaluateScript(js, "'nul\\u0000after'", "", nullptr))->size(), 9u);
        EXPECT_EQ(*KRXYXStringFromJSValue(js, KRXJSEvaluateScript(js, "'\\uD83D\\uDE00'", "", nullptr)), "\xF0\x9F\x98\x80");

        JSObjectRef global = JSContextGetGlobalObject(js);
        ASSERT_TRUE(KRXJSSetYXProperty(js, global, "s", std::string("\x78\xC3\x28\x79"), kJSPropertyAttributeNone, nullptr));
        JSValueRef units = KRXJSEvaluateScript(js, "[s.length, s.charCodeAt(1)]", "", nullptr);
        EXPECT_EQ(KRXYXObjectFromJSValue(js, units, nullptr), pf::Value::array({4, 0xFFFD}));
        ASSERT_TRUE(KRXJSSetYXProperty(js, global, "z", std::string("a\0b", 3), kJSPropertyAttributeNone, nullptr));
        EXPECT_EQ(KRXYXObjectFromJSValue(js, KRXJSEvaluateScript(js, "z.length", "", nullptr), nullptr), pf::Value(3));
    });
}

TEST_F(KRXJavaScriptValueTest, NestingAndLengthsPastTheBoundsAreRefused) {
    runInside(context, [&](JSContextRef js) {
        const std::string bound = "Error: KRXYXObjectFromJSValue: value nested deeper than 64 levels";
        for (const char* script : {"a = []; a.push(a); a",
                                   "(function(){ var v = 1; for (var i = 0; i < 65; ++i) v = [v]; return v })()",
                                   "o = {}; o.self = o; o"}) {
            JSValueRef exception = nullptr;
            JSValueRef value = KRXJSEvaluateScript(js, script, "", nullptr);
            EXPECT_TRUE(KRXYXObjectFromJSValue(js, value, &exception).isNull()) << script;
            EXPECT_EQ(KRXYXStringFromException(js, exception), bound) << script;
        }
        JSValueRef exception = nullptr;
        JSValueRef sparse = KRXJSEvaluateScript(js, "a = []; a.length = 4e9; [a]", "", nullptr);
        EXPECT_TRUE(KRXYXObjectFromJSValue(js, sparse, &exception).isNull());
        EXPECT_EQ(KRXYXStringFromException(js, exception), "Error: KRXYXObjectFromJSValue: array longer than 1048576 elements");

        exception = nullptr;
        JSValueRef deepest = KRXJSEvaluateScript(
            js, "(function(){ var v = 1; for (var i = 0; i < 63; ++i) v = [v]; return v })()", "", nullptr);
        EXPECT_TRUE(KRXYXObjectFromJSValue(js, deepest, &exception).isArray());
        EXPECT_EQ(exception, nullptr);

        pf::Value nested = 1;
        for (int i = 0; i < 65; ++i) nested = pf::Value::array({nested});
        EXPECT_EQ(KRXJSValueFromYXObject(js, nested, &exception), nullptr);
        EXPECT_EQ(KRXYXStringFromException(js, exception),
                  "Error: KRXJSValueFromYXObject: value nested deeper than 64 levels");
    });
}

TEST_F(KRXJavaScriptValueTest, PropertiesAndArrays) {
    runInside(context, [&](JSContextRef js) {
        JSObjectRef object = JSValueToObject(js, KRXJSEvaluateScript(js, "({w: 12.5, t: 'x', n: null})", "", nullptr), nullptr);
        EXPECT_EQ(KRXJSGetDouble(js, object, "w"), 12.5);
        EXPECT_EQ(KRXJSGetCGFloat(js, object, "t", -1), -1);
        EXPECT_EQ(KRXJSGetYXString(js, object, "t"), "x");
        EXPECT_EQ(KRXJSGetYXString(js, object, "n"), std::nullopt);
        EXPECT_TRUE(KRXJSSetDouble(js, object, "h", 3, nullptr));
        EXPECT_TRUE(KRXJSHasProperty(js, object, "h"));
        EXPECT_TRUE(KRXJSDeleteProperty(js, object, "h", nullptr));
        EXPECT_FALSE(KRXJSHasProperty(js, object, "h"));

        JSObjectRef array = JSValueToObject(js, KRXJSEvaluateScript(js, "[1, 2, 3, 4]", "", nullptr), nullptr);
        std::vector<size_t> seen;
        EXPECT_TRUE(KRXJSEnumerateArrayValues(
            js, array, [&](JSValueRef, size_t index) { seen.push_back(index); return index < 2; }, nullptr));
        EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2}));

        JSObjectRef constructor = KRXObjectRefForPath(js, "Date");
        JSObjectRef date = KRXJSObjectCallAsConstructor(js, constructor, pf::Value::array({978307200000.0}), nullptr);
        EXPECT_EQ(KRXYXObjectFromJSValue(js, date, nullptr), pf::Value(pf::Date(0)));
        EXPECT_EQ(KRXYXArrayFromJSValues(js, 0, nullptr, nullptr), pf::Value::array());
    });
}
