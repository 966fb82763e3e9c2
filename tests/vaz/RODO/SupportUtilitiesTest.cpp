/*
 * Pins the exact text of the hex and dump formatters, the counter in the unique time stamps, and
 * the way instrumentation files are written. The formatters are compared as whole strings, so
 * spacing and line ends count. The file test works beneath a temporary root and checks permissions
 * and links there.
 */
#include "tests/support/TestRoot.h"
#include "tests/vaz/RODO/RodoTestSupport.h"

#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

#include <filesystem>

using rodo::Util;
using namespace rodotest;

namespace {

TEST(RodoUtil, HexAndBitTexts) {
    // A single byte is padded to two digits, whereas a 32-bit number has no leading zeros: 500 is
    // 1f4.
    EXPECT_EQ(Util::toHexString(uint8_t{5}), "05");
    EXPECT_EQ(Util::toHexString(uint8_t{255}), "ff");
    EXPECT_EQ(Util::toHexString(uint32_t{0}), "0");
    EXPECT_EQ(Util::toHexString(uint32_t{500}), "1f4");
    const Bytes bytes = {0x0a, 0xff, 0x00};
    EXPECT_EQ(Util::toHexString(bytes), "0a ff 00");
    EXPECT_EQ(Util::toHexString(bytes.data(), 3, ":"), "0a:ff:00");
    EXPECT_EQ(Util::toHexString(bytes.data(), 0, ":"), "");
    EXPECT_EQ(Util::toBinaryString(5), "00000101");
    EXPECT_EQ(Util::toBinaryString(128), "10000000");
    // Zero is not a power of two, though the usual bit trick n & (n - 1) would let it pass without
    // a check of its own.
    for (auto [n, power] : {std::pair{0u, false}, {6u, false}, {1u, true}, {8u, true}})
        EXPECT_EQ(Util::isPowerOf2(n), power) << n;
    EXPECT_EQ(Util::toAlpha('a'), 'a');
    EXPECT_EQ(Util::toAlpha(0x7f), '.');
    // The width is a minimum: 1f4 is filled up to six characters, and a longer number is not cut.
    EXPECT_EQ(Util::toSpacedHexString(500, 6), "   1f4");
    EXPECT_EQ(Util::toSpacedHexString(0x1234567, 3), "1234567");
}

TEST(RodoUtil, FormattedHexDumps) {
    EXPECT_EQ(Util::toFormatHexString(Bytes{}, "T", 80, 1, ":", 4), "    T:  (NULL)");
    // The indent is level times step, here 2 * 4 = 8 spaces, and 1 * 4 = 4 in the line above.
    EXPECT_EQ(Util::toFormatString("T", 80, 2, 4), "        T:\n");

    // With the label, 23 bytes take 10 + 68 = 78 characters, while 24 would take 81 and so move to
    // a line of their own. Indented by 8, such a row holds 24 bytes in 79 characters, which leaves
    // 6 of 30 for the next row.
    const Bytes fits(23, 0xab), wraps(24, 0xab), twoLines(30, 0xab);
    std::string line23 = "    key:  ab";
    for (int i = 1; i < 23; ++i) line23 += ":ab";
    EXPECT_EQ(Util::toFormatHexString(fits, "key"), line23 + "\n");

    std::string row24 = "        ab";
    for (int i = 1; i < 24; ++i) row24 += ":ab";
    EXPECT_EQ(Util::toFormatHexString(wraps, "key"), "    key:\n" + row24 + "\n");
    EXPECT_EQ(Util::toFormatHexString(twoLines, "key"),
              "    key:\n" + row24 + "\n        ab:ab:ab:ab:ab:ab\n");

    const std::string abc = "abc";
    // Missing bytes are filled with blanks in both columns, so the text part of a short row stays
    // aligned.
    EXPECT_EQ(Util::hexAsciiDump(reinterpret_cast<const uint8_t*>(abc.data()), 3, 4, " "),
              "     0: 61 62 63       abc \n");
    const std::string five = "ab\ncd";
    // The newline byte shows as a dot, and the second row starts with its offset, 4.
    EXPECT_EQ(Util::hexAsciiDump(reinterpret_cast<const uint8_t*>(five.data()), 5, 4, " "),
              "     0: 61 62 0a 63    ab.c\n     4: 64             d   \n");
}

TEST(RodoUtil, UniqueTimeCountsWithinASecond) {
    // Retry across a second boundary rather than time anything.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string a = Util::uniqueTime();
        const std::string b = Util::uniqueTime();
        const std::string secondsA = a.substr(0, a.find('.')), secondsB = b.substr(0, b.find('.'));
        if (secondsA != secondsB) continue;
        // The part after the dot is a counter: a stamp ending in .4 is followed by one ending in
        // .5 while the second stays the same.
        EXPECT_EQ(b, secondsA + "." + std::to_string(std::stoi(a.substr(a.find('.') + 1)) + 1));
        return;
    }
    FAIL() << "no two calls within one second";
}

TEST(RodoUtil, InstrumentationIsOffAndFilesAreNeverFollowed) {
    // Made before anything is saved, since the instrumentation folder is expected beneath this
    // root.
    vtest::TestRoot root;
    EXPECT_FALSE(rodo::Env::getInstrumentation(rodo::Component::DH));
    // The component has an entry in the table and is still off, so being listed does not switch it
    // on.
    EXPECT_EQ(rodo::Env::insComponents_.count(rodo::Component::DH), 1u);
    EXPECT_FALSE(Util::saveInstrumentationFile("", Bytes{1}));

    EXPECT_TRUE(Util::saveInstrumentationFile("dh", Bytes{1, 2}));
    const std::filesystem::path folder = root.pathFor("var/vaz/instrumentation");
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    // The folder is open to its owner alone, and the files in it can be read and written by the
    // owner but not executed.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A planted link is not written through.
    const std::string target = root.pathFor("victim");
    writeFile(target, "keep");
    std::filesystem::create_symlink(target, root.pathFor("link"));
    // Saving reports failure for the link, and the file it points to keeps its content.
    EXPECT_FALSE(Util::save(root.pathFor("link"), Bytes{'x'}));
    EXPECT_EQ(readFile(target), "keep");
}

}  // namespace
