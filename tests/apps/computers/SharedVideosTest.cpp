// The video browsers over another computer's share read through real DAAP: the box's own sharing
// server over the video fixture on 127.0.0.1, found through DNS-SD and read by the Lanshare
// client, opened from the library's content menu.

#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDNSSDDiscovery.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "apps/computers/ComputersBrowsers.h"
#include "apps/computers/ComputersController.h"
#include "apps/computers/MoviesController.h"
#include "apps/computers/RentalsController.h"
#include "apps/computers/ShowsController.h"
#include "sharing/library/KRXLNSManager.h"
#include "tests/sharing/RunningBox.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Starts a box that serves the fixture, announces it through a fake DNS-SD, and lets a library
// manager discover it before walking the content menu row by row. Each stage waits for the one
// before: the menu is built from the discovered server's ID, and a row is opened only after the
// menu has filled. Opened lists are read back as plain text lines, so the checks compare titles
// rather than controls. The manager and the browsers are installed as shared instances for the run
// and taken out again at the end.
class RootScreen final : public GXViewController {};

// A row's texts as one line: its text, and its detailed and right-justified texts when it has them.
std::string rowLine(GXMenuItem& row) {
    // Text "Coastguard" with detailed text "Storm Watch" gives "Coastguard / Storm Watch"; a
    // right-justified text would follow in square brackets.
    std::string line = row.text();
    if (!row.detailedText().empty()) line += " / " + row.detailedText();
    if (!row.rightJustifiedText().empty()) line += " [" + row.rightJustifiedText() + "]";
    return line;
}

// Every row of a list, section by section.
std::vector<std::string> rowLines(GXDataQueryController& screen) {
    std::vector<std::string> lines;
    GXListView& list = *screen.mediaMenuView()->list();
    // A screen that gives no section count is read as having one section, and a section without a
    // row count as empty.
    const int32_t sections = screen.numberOfSectionsInList(list).value_or(1);
    for (int32_t section = 0; section < sections; ++section) {
        const int32_t rows = screen.listNumberOfRowsInSection(list, section).value_or(0);
        for (int32_t row = 0; row < rows; ++row) {
            // A row without a control, or whose control is no GXMenuItem, is skipped, so a line's
            // position need not equal its row number.
            auto control = screen.listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(section, row));
            if (auto* item = control ? dynamic_cast<GXMenuItem*>(control->get()) : nullptr) lines.push_back(rowLine(*item));
        }
    }
    return lines;
}

// Matching at position 0 lets "Pilot" find "Pilot / ..." whatever rowLine appended, but not a line
// with "Pilot" further in.
bool containsLineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

class SharedVideosTest : public vtest::UIHarnessTest {};

}  // namespace

TEST_F(SharedVideosTest, TheMoviesRentalsAndTVShowsRowsOpenTheSharesVideos) {
    // When this answers false the test ends here, before any setup and without a check.
    if (!shtest::inFreshProcess()) return;
    vtest::FakeDNSSD dns;
    shtest::RunningBox box(0, true);
    ASSERT_NE(box.port, 0);
    // The machine ID given here as text is the number used at the end to clear the library
    // directory; the two must stay the same.
    shtest::addLoopbackShare(dns, "den-videos", "Den Videos", "0x4661", uint16_t(box.port));
    // The callback captures box by reference, so box has to stay alive for as long as the
    // discovery may call it.
    auto manager = pf::make<KRXLNSManager>(pf::IRef<KRXLNSDiscovery>(pf::make<KRXLNSDNSSDDiscovery>([&] {
        return KRXLNSDNSSDDiscovery::OwnLibrary{LMContextGetMachineID(box.context), "", box.port};
    })));
    manager->enableLintroBrowseWithLNSGroupID("G");
    // Discovery needs the loop to run before the share is listed. Asserting a non-empty list here
    // is also what makes the later front() valid.
    ASSERT_TRUE(shtest::RunningBox::pumpUntil([&] { return !manager->lansharesOfTypes(kKRXDataServerTypeLibrary).empty(); }));
    KRXLNSManagerInterface::setShared(manager.get());
    ComputersBrowsers browsers;
    ComputersBrowsersInterface::setShared(&browsers);
    auto server = manager->lansharesOfTypes(kKRXDataServerTypeLibrary).front();

    ui().pushController(pf::make<RootScreen>());
    auto menu = pf::make<ComputersController>(server->serverID());
    ui().pushController(menu);
    // Lets the UI settle in every round before the condition is looked at, so the condition sees
    // the screens as they stand after the latest answers.
    auto pumpUntil = [&](const std::function<bool()>& done) {
        return shtest::RunningBox::pumpUntil([&] {
            ui().settle(0.05);
            return done();
        });
    };
    ASSERT_TRUE(pumpUntil([&] { return !menu->listItems().empty(); }));
    // The position of a kind in this copy is its row number in the menu, so openRow relies on the
    // menu's rows keeping their order.
    const std::vector<int32_t> kinds = menu->listItems();
    // Without this check a missing kind would make openRow compute a row one past the last.
    for (int32_t kind : {ComputersController::movies, ComputersController::homeVideos, ComputersController::rentals,
                         ComputersController::tvShows})
        ASSERT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << "row of kind " << kind;

    // Opens the content menu's row of that kind and answers the list it pushed once it shows rows.
    auto openRow = [&](int32_t kind) -> pf::Ref<GXDataQueryController> {
        while (ui().stack().peekController() != menu.get()) ui().stack().popController();
        // A kind found third in the list becomes row 2 of section 0.
        const auto at = int32_t(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
        auto path = pf::IndexPath::make(0, at);
        // The row is focused and the UI settled first, then the select callback is called directly
        // with the same path.
        menu->mediaMenuView()->list()->selectRowAtIndexPath(*path);
        ui().settle();
        EXPECT_TRUE(menu->listDidSelectItemAtIndexPath(*menu->mediaMenuView()->list(), path.get()));
        pf::Ref<GXDataQueryController> opened;
        // Looks at the top screen afresh in each round. The menu itself and a list that is still
        // empty don't count, so the wait lasts until a different screen has rows. On a timeout the
        // callers' casts still reject the menu or a null result.
        EXPECT_TRUE(pumpUntil([&] {
            opened = pf::Ref<GXDataQueryController>(dynamic_cast<GXDataQueryController*>(ui().stack().peekController()));
            return opened && opened != menu && !rowLines(*opened).empty();
        }));
        return opened;
    };

    auto movies = openRow(ComputersController::movies);
    ASSERT_TRUE(dynamic_cast<MoviesController*>(movies.get()));
    const std::vector<std::string> movieRows = rowLines(*movies);
    for (const std::string& title : box.fixture.titlesOfKind(kKRXDataTypeMovie->name()))
        EXPECT_TRUE(containsLineStartingWith(movieRows, title)) << title;
    EXPECT_FALSE(containsLineStartingWith(movieRows, "Night Train")) << "a rental is no movie";
    EXPECT_FALSE(containsLineStartingWith(movieRows, "Pilot")) << "an episode is no movie";

    // The share's movies playlist holds its home videos too; they have a row of their own.
    auto homeVideos = openRow(ComputersController::homeVideos);
    // Home videos open in the same class as movies, so it is the titles below that tell the two
    // lists apart.
    ASSERT_TRUE(dynamic_cast<MoviesController*>(homeVideos.get()));
    const std::vector<std::string> homeVideoRows = rowLines(*homeVideos);
    const auto homeVideoTitles = box.fixture.titlesOfKind(kKRXDataTypeHomeVideo->name());
    // With no titles the loop below would pass without checking anything.
    ASSERT_FALSE(homeVideoTitles.empty());
    for (const std::string& title : homeVideoTitles) EXPECT_TRUE(containsLineStartingWith(homeVideoRows, title)) << title;

    auto rentals = openRow(ComputersController::rentals);
    ASSERT_TRUE(dynamic_cast<RentalsController*>(rentals.get()));
    const std::vector<std::string> rentalRows = rowLines(*rentals);
    // Exactly two rows, together with the two different prefixes below, accounts for the whole
    // list.
    ASSERT_EQ(rentalRows.size(), 2u);
    EXPECT_TRUE(containsLineStartingWith(rentalRows, "Night Train"));
    // A TV rental shows its show with the episode below.
    EXPECT_TRUE(containsLineStartingWith(rentalRows, "Coastguard / Storm Watch"));

    auto shows = openRow(ComputersController::tvShows);
    ASSERT_TRUE(dynamic_cast<ShowsController*>(shows.get()));
    const std::vector<std::string> showRows = rowLines(*shows);
    EXPECT_TRUE(containsLineStartingWith(showRows, "Keepers"));
    // A show of one episode is that episode's row.
    EXPECT_TRUE(containsLineStartingWith(showRows, "Pilot") || containsLineStartingWith(showRows, "Tidewater"));

    while (ui().stack().peekController() != menu.get()) ui().stack().popController();
    // The shared slots are emptied while the objects they point to still exist.
    ComputersBrowsersInterface::setShared(nullptr);
    KRXLNSManagerInterface::setShared(nullptr);
    manager->disableLanshare();
    // The directory is a shared instance that outlives this test, so the entry for the share's
    // machine ID is cleared by hand.
    KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, 0x4661);
}
