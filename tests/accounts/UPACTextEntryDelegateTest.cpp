#include "accounts/UPACTextEntryDelegate.h"

#include "platform/foundation/RunLoop.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void turnMainLoop() {
    for (int i = 0; i < 3; ++i) pf::RunLoop::current()->runOnce(0);
}

TEST(UPACTextEntryDelegate, HandsOverTheEndedTextOnceAndSkipsAnEmptyOneWhenAsked) {
    struct Case {
        const char* name;
        bool allowEmpty;
        std::vector<std::string> typed;
        std::vector<std::string> handed;
    };
    const Case cases[] = {
        {"a text", false, {"anna"}, {"anna"}},
        {"empty refused, then a text", false, {"", "anna"}, {"anna"}},
        {"empty allowed", true, {""}, {""}},
        {"only the first end counts", true, {"anna", "ben"}, {"anna"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto delegate = pf::make<UPACTextEntryDelegate>();
        EXPECT_TRUE(delegate->allowEmptyInput());
        delegate->setAllowEmptyInput(c.allowEmpty);
        std::vector<std::string> handed;
        delegate->setCompletionHandler([&](UPACTextEntryDelegate& d) { handed.push_back(d.text()); });
        auto field = pf::make<GXTextFieldControl>();
        for (const std::string& text : c.typed) {
            field->setString(text);
            delegate->textDidEndEditing(*field);
        }
        EXPECT_TRUE(handed.empty());  // not before the main loop turns
        turnMainLoop();
        EXPECT_EQ(handed, c.handed);
        EXPECT_EQ(delegate->text(), c.handed.back());
    }
}

}  // namespace
