/*
 * Exercises a type-aware formatter that follows printf directives and adds %@ for objects and
 * values. Where C defines the result, the expected text comes from snprintf with the same
 * arguments; where the formatter goes its own way, as with %@, character-based widths or
 * mismatched arguments, it is written out. The last test passes a ready-made argument array
 * instead of a variadic call.
 */
#include "platform/base/Format.h"

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// Produces the C library's answer for comparison. snprintf cuts longer output at 511 characters
// without complaint; the longest use here, 1e300 with %f, needs 301 digits, a point and 6
// decimals, which fits.
template <typename... Args> std::string c(const char* fmt, Args... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

enum class Shade : uint8_t { Light = 1, Dark = 7 };

class Greeter {
public:
    virtual ~Greeter() = default;
};

// Greeter has no description(), so printing through an interface reference to it must find the way
// back to the Object side of the same instance. The protected destructor keeps tests from
// declaring one as a local; they use pf::make.
class Named : public pf::Object, public Greeter {
public:
    std::string description() const override { return "<Named>"; }

protected:
    ~Named() override = default;
};

}  // namespace

TEST(Format, IntegerDirectivesMatchPrintf) {
    struct Case {
        std::string ours;
        std::string theirs;
    };
    // Length modifiers narrow the value as C does: 70000 under %hd becomes 70000 - 65536 = 4464,
    // and 300 under %hhd becomes 44. A negative width taken from an argument means left alignment,
    // so -4 with 5 gives "5" and three spaces. Our %qd is set against C's %lld.
    const Case cases[] = {
        {pf::format("%d|%i|%5d|%-5d|%05d|%+d|% d", 42, -7, 42, 42, 42, 42, 42),
         c("%d|%i|%5d|%-5d|%05d|%+d|% d", 42, -7, 42, 42, 42, 42, 42)},
        {pf::format("%ld %lld %qd %zu %lu", 1L << 40, LLONG_MIN, 5LL, size_t(9), ULONG_MAX),
         c("%ld %lld %lld %zu %lu", 1L << 40, LLONG_MIN, 5LL, size_t(9), ULONG_MAX)},
        {pf::format("%u %x %X %o %#x %#o %08X", -1, 255, 255, 8, 255, 8, 0xBEEFu),
         c("%u %x %X %o %#x %#o %08X", -1, 255, 255, 8, 255, 8, 0xBEEFu)},
        {pf::format("%hd %hhd %hu %hhx", 70000, 300, -1, 0x1234),
         c("%hd %hhd %hu %hhx", 70000, 300, -1, 0x1234)},
        {pf::format("%.3d|%8.3d|%-8.3x|%.0d", 7, 7, 7, 0), c("%.3d|%8.3d|%-8.3x|%.0d", 7, 7, 7, 0)},
        {pf::format("%*d|%-*d|%.*d|%*d", 6, 1, 6, 2, 4, 3, -4, 5),
         c("%*d|%-*d|%.*d|%*d", 6, 1, 6, 2, 4, 3, -4, 5)},
        {pf::format("%c%c%5c%-3c|", 'a', 66, 'z', 'y'), c("%c%c%5c%-3c|", 'a', 66, 'z', 'y')},
        {pf::format("100%% %d%%", 5), c("100%% %d%%", 5)},
        // Enumerations, bools and small integers are widened as C would.
        {pf::format("%d %d %u %d", Shade::Dark, true, uint8_t(200), int8_t(-3)), "7 1 200 -3"},
    };
    for (const auto& row : cases) EXPECT_EQ(row.ours, row.theirs);
}

TEST(Format, FloatingDirectivesMatchPrintf) {
    const double values[] = {0.0, -0.0, 1.5, -2.25, 3.14159265358979, 1e-7, 6.02e23, 1e300};
    // Paired with every value below, so negative zero must keep its sign and 1e300 its full digits
    // in %f.
    const char* formats[] = {"%f",  "%lf", "%.2f", "%10.3f", "%-10.1f|", "%+.0f", "%#.0f",
                             "%e",  "%E",  "%.3e", "%g",     "%G",      "%.10g", "%#g",
                             "%a",  "%012.4f", "% f", "%F"};
    for (const char* f : formats) {
        for (double v : values) EXPECT_EQ(pf::format(f, v), c(f, v)) << f << " " << v;
    }
    EXPECT_EQ(pf::format("%.2f Mbps S.D. %.4f Mbps", 12.3456, 0.5), "12.35 Mbps S.D. 0.5000 Mbps");
    EXPECT_EQ(pf::format("%.*f", 3, 2.0), "2.000");
    EXPECT_EQ(pf::format("%f", 2), "2.000000");  // an integer given to %f is converted
}

TEST(Format, StringsAndPointers) {
    std::string s = "text";
    const char* none = nullptr;
    int local = 0;
    EXPECT_EQ(pf::format("[%s] [%10s] [%-6s] [%.2s] [%s]", "abc", s, "ab", s, none),
              "[abc] [      text] [ab    ] [te] [(null)]");
    EXPECT_EQ(pf::format("%s", std::string_view("view")), "view");
    EXPECT_EQ(pf::format("%p", &local), c("%p", static_cast<void*>(&local)));
    // Written out because C libraries print a null pointer differently.
    EXPECT_EQ(pf::format("%p", nullptr), "0x0");
    // Widths count characters, so a padded UTF-8 column stays aligned.
    EXPECT_EQ(pf::format("[%5s]", "\xC3\xA9t\xC3\xA9"), "[  \xC3\xA9t\xC3\xA9]");
    // Precision counts characters too: one character keeps both bytes of the accented letter,
    // where a byte count would split it.
    EXPECT_EQ(pf::format("%.1s", "\xC3\xA9t"), "\xC3\xA9");
    // %C takes a code point and writes it as UTF-8, three bytes for this one.
    EXPECT_EQ(pf::format("%C", 0x20AC), "\xE2\x82\xAC");
}

TEST(Format, ObjectDirectivePrintsDescriptions) {
    auto named = pf::make<Named>();
    pf::Ref<Named> empty;
    const pf::Object* raw = named.get();
    pf::Value dict = pf::Value::dictionary({{"a", 1}});
    pf::Value str = "plain";
    pf::Value nothing;
    EXPECT_EQ(pf::format("Unhandled type key '%@'", std::string("k")), "Unhandled type key 'k'");
    EXPECT_EQ(pf::format("%@ %@ %@ %@", named, *named, raw, empty), "<Named> <Named> <Named> (null)");
    EXPECT_EQ(pf::format("%@ %@", pf::IRef<Greeter>(named), pf::IRef<Greeter>()), "<Named> (null)");
    // A string value prints bare, without quotes, and a default-constructed value prints like a
    // null reference.
    EXPECT_EQ(pf::format("%@|%@|%@", str, dict, nothing), "plain|" + dict.description() + "|(null)");
    EXPECT_EQ(pf::format("%@ %@", 5, 1.5), "5 1.5");
    EXPECT_EQ(pf::format("[%-8@]", "ab"), "[ab      ]");
    EXPECT_EQ(pf::format("%@", "a %d b"), "a %d b");  // arguments are never re-read as formats
}

TEST(Format, PositionalArguments) {
    EXPECT_EQ(pf::format("%2$@ %1$@", "world", "hello"), "hello world");
    EXPECT_EQ(pf::format("%2$d/%1$d/%2$05d", 1, 2), "2/1/00002");
    // Positions count from 1, and a width can name one too: argument 1 is the value 7, argument 2
    // the width 4.
    EXPECT_EQ(pf::format("%1$*2$d|", 7, 4), "   7|");
    EXPECT_EQ(pf::format("%3$s", "a", "b"), "(bad)");
}

TEST(Format, MismatchedOrMissingArgumentsPrintBad) {
    struct Case {
        std::string ours;
        const char* expected;
    };
    auto named = pf::make<Named>();
    // A bad argument replaces its directive with "(bad)" and formatting carries on. An unknown
    // directive uses up no argument, so in "%y %d" the 3 still reaches %d. The huge width must not
    // produce output of that length, hence the size bound.
    const Case cases[] = {
        {pf::format("%d"), "(bad)"},
        {pf::format("%d %d", 1), "1 (bad)"},
        {pf::format("%s", 5), "(bad)"},
        {pf::format("%d", "text"), "(bad)"},
        {pf::format("%f", named), "(bad)"},
        {pf::format("%s", named), "(bad)"},
        {pf::format("%*d", "w", 1), "(bad)"},
        {pf::format("%n", 1), "(bad)"},
        {pf::format("%ls", "wide"), "(bad)"},
        {pf::format("%y %d", 3), "%y 3"},  // an unknown directive stands as written
        {pf::format("end %"), "end %"},
        {pf::format("end %5l"), "end %5l"},
        {pf::format("%999999999999d", 1).size() <= 65537 ? "ok" : "huge", "ok"},
    };
    for (const auto& row : cases) EXPECT_EQ(row.ours, row.expected);
}

TEST(Format, ForwardsAListOfArguments) {
    std::string name = "x";
    const pf::FormatArg args[] = {name, 3};
    // Gives a caller that has already collected its arguments the same result as the variadic
    // form.
    EXPECT_EQ(pf::formatArgs("%@=%d", args), "x=3");
}
