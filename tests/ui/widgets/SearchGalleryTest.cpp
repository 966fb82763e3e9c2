// The search screens and the text-entry view drawn at 720 and 1080 lines into one picture,
// test-artifacts/search-720.png and -1080.png, to be looked at: the keyboard-and-results screen
// in its list, the recent searches, the list-with-preview screen before anything is typed and a
// sign-in entry.
#include "platform/graphics/Image.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/ui/doubles/WordSearchAgent.h"
#include "tests/ui/widgets/SearchTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXListView.h"
#include "ui/widgets/KRXRecentSearchesController.h"
#include "ui/widgets/KRXSearchController.h"
#include "ui/widgets/KRXSearchView.h"
#include "ui/widgets/KRXSearchViewController.h"
#include "ui/widgets/KRXSearchViewPreview.h"
#include "ui/widgets/KRXTextEntryTextControl.h"
#include "ui/widgets/KRXTextEntryView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A search screen whose search hooks do nothing. _search accepts the text but delivers no results,
// so the description set in the constructor is what there is to draw. The destructor is private,
// which keeps instances off the stack and leaves their end to the reference count.
class DescribedSearch final : public KRXSearchViewController {
public:
    DescribedSearch() {
        searchView()->setSearchDescriptionPreview(
            KRXSearchViewPreview::initWithTitleSubTitle(std::string("Create a Station"), std::string("Type an artist, a song or a genre.")));
    }

protected:
    bool _search(const std::string&) override { return true; }
    void _cancelPreviousSearch() override {}
    void _updateSearchResultsSearchString(const pf::Value&, const std::string&) override {}

private:
    ~DescribedSearch() override = default;
};

class SearchGallery : public searchtest::SearchTest, public testing::WithParamInterface<int> {
protected:
    // The test parameter becomes the line count of the harness, so one test body draws both sizes.
    int lines() const override { return GetParam(); }
    // Settles the screen before the picture is taken, so that a transition still under way does
    // not end up in it. Pictures are kept in the order they were taken.
    void shoot() {
        ui().settle();
        shots.push_back(ui().screenshot());
    }
    std::vector<pf::Ref<pf::Image>> shots;
};

}  // namespace

TEST_P(SearchGallery, FourScreens) {
    auto agent = pf::make<WordSearchAgent>();
    agent->kind = "SearchGallery";
    // Terms saved earlier are cleared first, so the recent searches picture depends on the two
    // terms saved here and on what this test types.
    agent->clearSavedSearchTerms();
    agent->saveSearchTerm(std::string("apricot"));
    agent->saveSearchTerm(std::string("cherry"));
    auto search = KRXSearchController::initWithSearchAgent(agent);
    search->setHeaderTitle("Search");
    ui().pushController(search);
    ui().settle();
    searchtest::type(*search->editor(), "ap");
    // Typing alone does not start the search; the delay has to pass on the harness clock before
    // the agent can be made to answer for "ap".
    ui().advance(KRXSearchController::kSearchDelay);
    agent->complete("ap", {agent->matches("ap"), agent->matches("a", "more")});
    search->setFocusedControl(nullptr);
    // Walks the focus to the right edge of the keyboard, and the press after the loop moves it off
    // the editor towards the results. The limit of 20 presses ends the loop if the edge is not
    // reached.
    for (int i = 0; i < 20 && !search->editor()->focusIsAtRightEdge(); ++i) ui().press(kGXRemoteRightButton);
    ui().press(kGXRemoteRightButton);
    shoot();

    // The same agent is passed on, so this screen lists the terms saved through it above.
    auto recents = KRXRecentSearchesController::initWithSearchAgent(agent);
    recents->setListTitle(GXLocalizedString("RecentSearchesTitle"));
    ui().pushController(recents);
    shoot();

    ui().stack().replaceAllControllersWithController(pf::make<DescribedSearch>());
    shoot();

    auto entry = KRXTextEntryView::initWithTextEntryStyle(2);
    auto header = pf::make<GXHeaderControl>();
    header->setTitle(std::string("Sign In"));
    entry->setHeaderControl(header);
    entry->setSupplementaryText("Enter the name and password of your account.");
    entry->setLabel("Account Name");
    entry->setFootnoteTextWithAttributes("Your password is kept on this box only.", pf::Value());
    auto second = pf::make<KRXTextEntryTextControl>();
    second->setTextWithAttributes("Forgot Password", GXTextAttributesForFontStyle(24, 1, nullptr, 2, 3));
    entry->setSecondButton(second);
    auto screen = pf::make<GXViewController>();
    screen->setView(entry);
    ui().stack().replaceAllControllersWithController(screen);
    ui().settle();
    entry->setInitialText("alice@example.com");
    shoot();

    // A fatal check, because the sheet and the comparisons below rely on having one picture per
    // screen.
    ASSERT_EQ(shots.size(), 4u);
    // The sheet is written before the pictures are compared, so it can still be looked at when a
    // comparison fails. Each picture is then compared with the one before it, three pairs for four
    // pictures, which catches a step that left the previous screen showing.
    vtest::writeGallerySheet(shots, "search", lines());
    // The four screens differ from one another.
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i]->pngData(), shots[i - 1]->pngData()) << i;
}

INSTANTIATE_TEST_SUITE_P(Lines, SearchGallery, testing::Values(720, 1080));
