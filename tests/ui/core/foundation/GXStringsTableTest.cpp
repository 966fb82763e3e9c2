#include "ui/core/foundation/GXStringsTable.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(GXStringsTable, ReadsCommentsEscapesAndUnquotedTokens) {
    const char* text =
        "/* Main menu */\n"
        "\"MainMenuTitle\" = \"Main Menu\";\n"
        "// a line comment\n"
        "\"Quote\" = \"He said \\\"hi\\\"\\nthen left\\\\\";\n"
        "Unquoted = token.value;\n"
        "\"Caf\\U00e9\" = \"\\U00E9t\\u00E9 \\uD83D\\uDE00\";\n"
        "\"Echo\";\n"
        "\"Octal\" = \"\\101\";";
    pf::Ref<pf::Error> error;
    pf::Value table = GXParseStringsTable(text, &error);
    ASSERT_EQ(error, nullptr) << error->description();
    EXPECT_EQ(table.count(), 6u);
    EXPECT_EQ(table["MainMenuTitle"].stringValue(), "Main Menu");
    EXPECT_EQ(table["Quote"].stringValue(), "He said \"hi\"\nthen left\\");
    EXPECT_EQ(table["Unquoted"].stringValue(), "token.value");
    EXPECT_EQ(table["Café"].stringValue(), "été \xF0\x9F\x98\x80");
    EXPECT_EQ(table["Echo"].stringValue(), "Echo");
    EXPECT_EQ(table["Octal"].stringValue(), "A");
}

TEST(GXStringsTable, MalformedTablesAreRefusedWithTheLine) {
    const char* cases[] = {
        "\"a\" = \"b\"",             // no semicolon
        "\"a\" = \"b\";\n\"c\" \"d\";",  // no equals sign
        "\"a\" = \"unterminated;",
        "/* never closed",
        "\"a\" = ;",
        "{ \"a\" = \"b\";",
    };
    for (const char* text : cases) {
        pf::Ref<pf::Error> error;
        pf::Value table = GXParseStringsTable(text, &error);
        EXPECT_TRUE(table.isNull()) << text;
        ASSERT_NE(error, nullptr) << text;
        EXPECT_EQ(error->domain(), GXStringsTableErrorDomain);
        EXPECT_NE(error->localizedDescription().find("line"), std::string::npos) << text;
    }
}

TEST(GXStringsTable, ReadsUTF16FilesWithAByteOrderMark) {
    vtest::TestRoot root;
    std::string path = root.path() + "/Localizable.strings";
    {
        std::ofstream out(path, std::ios::binary);
        std::u16string text = u"\"Exit\" = \"Sortie \u00E9\";";
        out.write("\xFF\xFE", 2);
        for (char16_t c : text) {
            out.put(char(c & 0xFF));
            out.put(char(c >> 8));
        }
    }
    pf::Ref<pf::Error> error;
    pf::Value table = GXReadStringsTableAtPath(path, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(table["Exit"].stringValue(), "Sortie é");

    pf::Value missing = GXReadStringsTableAtPath(root.path() + "/none.strings", &error);
    EXPECT_TRUE(missing.isNull());
    ASSERT_NE(error, nullptr);
}

TEST(GXStringsTable, CompiledTablesAreReadAsPropertyLists) {
    vtest::TestRoot root;
    std::string path = root.path() + "/Compiled.strings";
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>Exit</key><string>Quitter</string></dict></plist>";
    pf::Ref<pf::Error> error;
    EXPECT_EQ(GXReadStringsTableAtPath(path, &error)["Exit"].stringValue(), "Quitter");
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><array/></plist>";
    EXPECT_TRUE(GXReadStringsTableAtPath(path, &error).isNull());
    EXPECT_NE(error, nullptr);
}
