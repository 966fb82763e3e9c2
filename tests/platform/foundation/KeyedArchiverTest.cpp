/*
 * Checks that keyed archives give back what was written and that malformed ones are refused with
 * an error. A sample object writes its fields by key, and a registry maps the class name recorded
 * in the archive to a factory that rebuilds it from an unarchiver. Hand-built property lists with
 * the same outer keys let the tests alter one part at a time. Archives of a root object and of a
 * root dictionary are kept apart.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

namespace {

using pf::Bytes;
using pf::KeyedArchiver;
using pf::KeyedUnarchiver;
using pf::Value;

// Carries one field for each kind of value under test: boolean, 32-bit integer, optional string
// and dictionary.
class Sample final : public pf::Object, public pf::KeyedCoding {
public:
    Sample(std::string recordedName) : name(std::move(recordedName)) {}
    // Reads the same keys that encodeWithCoder writes, and the two must change together. A
    // constructor cannot return a failure, so a value of the wrong type shows up as a failed
    // unarchiveObjectWithData call.
    explicit Sample(KeyedUnarchiver& coder)
        : flag(coder.decodeBoolForKey("flag")),
          number(coder.decodeInt32ForKey("number")),
          text(coder.decodeStringForKey("text")),
          table(coder.decodeDictionaryForKey("table")) {}

    // The recorded name belongs to the instance, so a test can write an archive under a name the
    // registry does not know.
    std::string classNameForArchiver() const override { return name; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeBoolForKey(flag, "flag");
        coder.encodeInt32ForKey(number, "number");
        // An unset text is left out of the archive, which keeps it distinct from an empty string.
        if (text) coder.encodeStringForKey(*text, "text");
        coder.encodeDictionaryForKey(table, "table");
    }

    std::string name = "Sample";
    bool flag = false;
    int32_t number = 0;
    std::optional<std::string> text;
    Value table = Value::dictionary();
};

pf::Ref<pf::KeyedArchiveClassRegistry> registryWithSample() {
    auto registry = pf::make<pf::KeyedArchiveClassRegistry>();
    // The factory is found by the name stored in the archive, so "Sample" must match what
    // classNameForArchiver returns by default.
    registry->registerClass({"Sample", [](KeyedUnarchiver& coder) -> pf::Ref<pf::Object> {
                                 return pf::make<Sample>(coder);
                             }});
    return registry;
}

Bytes archive(const Value& document) {
    // The result is dereferenced unchecked, so callers must pass a value that a binary property
    // list can represent.
    return *pf::dataWithPropertyList(document, pf::PropertyListFormat::Binary);
}

// A hand-made document, as another build (or an attacker) could have written it.
Bytes document(Value top, Value version = 1, Value archiver = "PFKeyedArchiver") {
    // The object goes under $top, beside the archiver name and the format version. The defaults
    // are the accepted ones, so a case overrides just the part it is about.
    return archive(Value::dictionary({{"$archiver", archiver}, {"$version", version}, {"$top", top}}));
}

TEST(KeyedArchiver, ObjectsAndDictionariesComeBackAsWritten) {
    auto original = pf::make<Sample>("Sample");
    original->flag = true;
    // The smallest int32_t, spelled as a subtraction because 2147483648 does not fit an int before
    // the minus sign applies.
    original->number = -2147483647 - 1;
    original->text = "naïve";
    original->table = Value::dictionary({{"nested", Value::array({1, "two"})}});
    auto data = KeyedArchiver::archivedDataWithRootObject(*original);
    ASSERT_TRUE(data);
    // Filled in by the propertyListWithData call below, so it can be compared only after that
    // call.
    pf::PropertyListFormat format;
    EXPECT_TRUE(pf::propertyListWithData(*data, nullptr, &format).isDictionary());
    EXPECT_EQ(format, pf::PropertyListFormat::Binary);

    pf::Ref<pf::Error> error;
    auto decoded = pf::dynamicCast<Sample>(KeyedUnarchiver::unarchiveObjectWithData(*data, *registryWithSample(), &error));
    ASSERT_TRUE(decoded) << (error ? error->description() : "");
    EXPECT_TRUE(decoded->flag);
    EXPECT_EQ(decoded->number, original->number);
    EXPECT_EQ(decoded->text, "naïve");
    EXPECT_EQ(decoded->table, original->table);

    // The empty inner dictionary must come back as an empty dictionary and not vanish.
    Value table = Value::dictionary({{"lumora", "GUID"}, {"empty", Value::dictionary()}});
    auto tableData = KeyedArchiver::archivedDataWithRootDictionary(table);
    ASSERT_TRUE(tableData);
    EXPECT_EQ(KeyedUnarchiver::unarchiveDictionaryWithData(*tableData), table);
    // One kind of archive is not taken for the other.
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(*tableData, *registryWithSample()));
    EXPECT_TRUE(KeyedUnarchiver::unarchiveDictionaryWithData(*data).isNull());
}

TEST(KeyedArchiver, ClassesAreFoundOnlyThroughTheRegistryAndItsRenamings) {
    auto registry = registryWithSample();
    // Archived as "OldSample" while the registry knows only "Sample", so decoding fails until the
    // renaming is added.
    auto data = *KeyedArchiver::archivedDataWithRootObject(*pf::make<Sample>("OldSample"));
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(data, *registry, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kPFKeyedArchiveUnknownClassError);

    // The registered class comes first and the name found in the archive second: an archive that
    // says "OldSample" is now built by the "Sample" factory.
    registry->setClassForClassName("Sample", "OldSample");
    EXPECT_TRUE(pf::dynamicCast<Sample>(KeyedUnarchiver::unarchiveObjectWithData(data, *registry)));

    // A factory that gives nothing fails the decoding rather than answering a null object.
    registry->registerClass({"Sample", [](KeyedUnarchiver&) -> pf::Ref<pf::Object> { return nullptr; }});
    // The first failed decode left an error here; without the reset, the last check would pass
    // even if no new error were given.
    error = nullptr;
    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(data, *registry, &error));
    EXPECT_TRUE(error);
}

TEST(KeyedArchiver, MalformedArchivesAreRefusedWithAnError) {
    Value goodValues = Value::dictionary({{"number", 7}});
    // Wraps the values in the form of an encoded object, with the class name beside them.
    auto object = [](Value values) { return Value::dictionary({{"$class", "Sample"}, {"$values", values}}); };
    struct Case {
        const char* what;
        Bytes data;
        // A negative code means that some error is required but its code is not compared.
        int64_t code;
    };
    // Apart from the first few, the cases take a valid document and spoil one thing. Types are
    // matched strictly: the string "7" is no integer and the integer 1 is no boolean. 1 << 40 is
    // 1099511627776, well past the 32-bit maximum of 2147483647, and must be refused instead of
    // truncated.
    const Case cases[] = {
        {"empty", {}, pf::kPFKeyedArchiveCorruptError},
        {"not a property list", Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0', 1, 2, 3}, -1},
        {"too large", Bytes(pf::kPFKeyedArchiveMaximumLength + 1, 0), pf::kPFKeyedArchiveCorruptError},
        {"a plain property list", archive(Value::dictionary({{"number", 7}})), pf::kPFKeyedArchiveCorruptError},
        {"another archiver", document(object(goodValues), 1, "Other"), pf::kPFKeyedArchiveCorruptError},
        {"a newer format", document(object(goodValues), 2), pf::kPFKeyedArchiveVersionError},
        {"version zero", document(object(goodValues), 0), pf::kPFKeyedArchiveVersionError},
        {"a class name that is no string", document(Value::dictionary({{"$class", 5}, {"$values", goodValues}})),
         pf::kPFKeyedArchiveCorruptError},
        {"values that are no dictionary", document(Value::dictionary({{"$class", "Sample"}, {"$values", "x"}})),
         pf::kPFKeyedArchiveCorruptError},
        {"a string for an integer", document(object(Value::dictionary({{"number", "7"}}))),
         pf::kPFKeyedArchiveCorruptError},
        {"an integer beyond 32 bits", document(object(Value::dictionary({{"number", int64_t(1) << 40}}))),
         pf::kPFKeyedArchiveCorruptError},
        {"an integer for a boolean", document(object(Value::dictionary({{"flag", 1}}))),
         pf::kPFKeyedArchiveCorruptError},
        {"an array for a dictionary", document(object(Value::dictionary({{"table", Value::array()}}))),
         pf::kPFKeyedArchiveCorruptError},
    };
    auto registry = registryWithSample();
    for (const auto& c : cases) {
        // A fresh reference for each case, so an error from an earlier one cannot count.
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(c.data, *registry, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        if (c.code >= 0) {
            EXPECT_EQ(error->code(), c.code) << c.what;
        }
    }
    // Without this, the refusals could come from a mistake in the helpers. It also shows that
    // absent keys are accepted, since goodValues holds only "number".
    EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectWithData(document(object(goodValues)), *registry))
        << "the well-formed twin of the cases decodes";
}

}  // namespace
