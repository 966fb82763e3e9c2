/*
 * Runs the photo-sharing screens in a UI harness against a loopback HTTPS server that answers from
 * a table of canned replies. The fixture points the URL factory at that server, installs a fresh
 * monitor and two settings doubles as the shared instances, and clears accounts and menu
 * selections around each test. A test pushes a controller, calls its selection handlers or presses
 * remote keys, then settles the harness or spins the main loop until an answer has arrived.
 * Results are read from the controller stack, the list selection, the recorded sounds and the
 * calls the service noted. Tests change the service's tables under its mutex, because the server
 * reads them while the test runs.
 */
#include "photos/KRXFlickrCollectionController.h"
#include "photos/KRXFlickrContactsController.h"
#include "photos/KRXFlickrControlFactory.h"
#include "photos/KRXFlickrMainMenuController.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserController.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "media/images/GXImageProxy.h"
#include "photos/KRXFlickrAsset.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrManagedAccount.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrProvider.h"
#include "photos/KRXFlickrURLFactory.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataQuery.h"
#include "tests/photos/PhotoShareService.h"
#include "ui/controls/GXPanelControl.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/SoundRecorder.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

using vtest::photoshare::photo;

// The screen saver's archive of a photo-sharing collection: its kind, identifier and name.
class ArchiverDouble final : public KRXScreenSaverArchiverInterface {
public:
    // A second cast tells a photo-sharing collection from a plain one: the first gets the
    // channel's type, the second "default". An object that is no photo collection gives a
    // default-made value, and a missing identifier or name becomes an empty string.
    pf::Value archiveForCollectionCustomKeys(pf::Object* collection, const pf::Value&) override {
        auto* photos = dynamic_cast<GXPhotoMediaCollection*>(collection);
        if (!photos) return {};
        auto* flickr = dynamic_cast<KRXFlickrCollection*>(collection);
        return pf::Value::dictionary({{"type", flickr ? KRXScreenSaverArchiverTypeFlickr : "default"},
                                      {"id", photos->collectionID().value_or("")},
                                      {"name", photos->collectionName().value_or("")}});
    }
    std::string screenSaverTypeFromArchive(const pf::Value& archive) override { return archive["type"].stringValue(); }
    // Wraps the string without looking at it, so an archive that lacks the identifier still gives
    // an engaged optional and not nullopt.
    std::optional<std::string> screenSaverCollectionIDFromArchive(const pf::Value& archive) override {
        return archive["id"].stringValue();
    }
    std::optional<std::string> screenSaverCollectionNameFromArchive(const pf::Value& archive) override {
        return archive["name"].stringValue();
    }
    pf::Ref<KRXDataQuery> newItemsQueryForCollection(const pf::Value&) override { return nullptr; }
};

// Gives the screen saver something recognisable to fall back on: the identifier of the collection
// it makes carries the type it was asked for.
class DefaultPhotosDouble final : public KRXDefaultPhotos {
public:
    int64_t unsetDefaultPhotosType() override { return 3; }
    pf::Ref<pf::Object> zeltoDefaultPhotosCollection(int64_t type) override {
        auto defaults = GXPhotoMediaCollection::collectionWithCollectionInfo(pf::Value::dictionary());
        defaults->setCollectionID("default-" + std::to_string(type));
        return defaults;
    }
};

// The top controller as a T, or null when another kind is on top, so one call serves both to wait
// for a screen and to check that it is absent. The pointer is borrowed from the stack.
template <typename T> T* topAs(vtest::UIHarness& ui) { return dynamic_cast<T*>(ui.stack().peekController()); }

class KRXFlickrScreensTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        certificate = root().pathFor("loopback.pem");
        key = root().pathFor("loopback-key.pem");
        ASSERT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
        server = std::make_unique<vtest::LoopbackHTTPServer>(
            [this](const vtest::HTTPRequestRecord& request) { return service.answer(request); }, certificate, key);
        // The port is known only once the server has been made, so the endpoint is set after it.
        KRXFlickrURLFactory::setRESTEndpoint("https://127.0.0.1:" + std::to_string(server->port()));
        KRXFlickrURLFactory::setImageDomain("img.test");
        KRXFlickrURLFactory::setApplicationKey(vtest::photoshare::kKey);
        KRXFlickrURLFactory::setTrustAnchorFile(certificate);
        {
            // A reply is keyed by the method name, a space and the argument asked for. The calls
            // the service records have the same form, which is why a test can count
            // "flickr.people.findByUsername zoe".
            std::lock_guard lock(service.mutex());
            service.replies["flickr.people.findByUsername ann"] = "<rsp stat=\"ok\"><user id=\"1@N00\" nsid=\"1@N00\"/></rsp>";
            service.replies["flickr.people.findByUsername nobody"] =
                "<rsp stat=\"fail\"><err code=\"1\" msg=\"User not found\"/></rsp>";
            service.replies["flickr.photos.search harbour"] =
                "<rsp stat=\"ok\"><photos total=\"2\">" + photo("10") + photo("11") + "</photos></rsp>";
        }
        // The account manager makes accounts by type, so the class is registered before a test
        // saves a contact.
        GXAccountManager::sharedInstance()->registerClassForType(GXAccountClass::of<KRXFlickrManagedAccount>(),
                                                                 GXAccountType::flickr().get());
        startAfresh();
        // Made once the accounts are cleared, so no contact of an earlier test is there for it to
        // find.
        monitor = pf::make<KRXFlickrMonitor>();
        KRXFlickrMonitor::setShared(monitor.get());
        // The doubles are members shared by address, so TearDown has to clear both pointers before
        // the fixture is destroyed.
        KRXScreenSaverArchiverInterface::setShared(&archiver);
        KRXDefaultPhotos::setShared(&defaults);
    }
    // The order matters. The dump of a failed test is taken while its screens are still on the
    // stack. The screens then go, and the harness runs idle, while the monitor and the doubles
    // they may call are still shared; the shared pointers are cleared after that.
    void TearDown() override {
        if (HasFailure()) std::cerr << ui().dump() << "\n";
        ui().stack()._removeAllControllersForTesting();
        ui().runUntilIdle();
        startAfresh();
        KRXDefaultPhotos::setShared(nullptr);
        KRXScreenSaverArchiverInterface::setShared(nullptr);
        KRXFlickrMonitor::setShared(nullptr);
        KRXFlickrURLFactory::setRESTEndpoint("");
        KRXFlickrURLFactory::setApplicationKey("");
        KRXFlickrURLFactory::setTrustAnchorFile("");
        vtest::UIHarnessTest::TearDown();
    }

    // The account manager and the menus' saved selections are the process's: a contact saved by
    // another test would be listed by this test's root ("bea" of the contact test, under a
    // shuffled order), and the root would start on the row it was left on ("ann") instead of
    // Search. Done as the test starts and as it ends.
    static void startAfresh() {
        auto accounts = GXAccountManager::sharedInstance();
        for (const auto& account : accounts->accountsOfType(GXAccountType::flickr().get()))
            accounts->removeAccount(account.get());
        GXMenuSavedState::sharedInstance()->purge();
    }

    // Makes a stored account for the name and hands it to the manager. The nsid is built from the
    // name, "zoe" giving "9zoe@N00", so contacts with different names do not share one. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void saveContact(const std::string& name) {
        auto manager = GXAccountManager::sharedInstance();
        pf::Ref<GXAccount> stored = manager->accountWithNameOfTypeCreate(name, GXAccountType::flickr().get(), true);
        ASSERT_TRUE(stored);
        // Known to the service already: its rows need no look-up.
        stored->setMetadataValueForKey("9" + name + "@N00", "nsid");
        manager->manageAccount(stored.get());
    }
    // Settles before returning, so the rows are laid out and the starting selection is in place
    // when the caller reads them.
    pf::Ref<KRXFlickrMainMenuController> pushRoot(int32_t mode = flickrscreens::kModeBrowse) {
        auto made = KRXFlickrMainMenuController::initWithMode(mode);
        ui().pushController(made);
        ui().settle();
        return made;
    }
    // Waits (on the main loop, where the monitor's answers arrive) until the test holds.
    template <typename Predicate> bool spinUntil(Predicate done) { return vtest::runHarnessUntil(ui(), done); }
    // Types the text into the entry on top and ends the editing.
    void enter(KRXFlickrMainMenuController& menu, const std::string& text) {
        auto* entry = topAs<GXTextEntryController>(ui());
        ASSERT_TRUE(entry) << "a text entry on top";
        entry->textField()->setString(text);
        // The end of editing is reported to the menu by hand. The menu is given just the field, so
        // the text has to be in it before this call.
        menu.textDidEndEditing(*entry->textField());
        ui().settle();
    }
    // Returns a copy taken under the lock, so a test can count the calls while the server goes on
    // recording.
    std::vector<std::string> methodsAsked() {
        std::lock_guard lock(service.mutex());
        return service.methods;
    }
    // Reads the data and not the row's control: the list's selection is turned into the provider
    // that holds it and an index within that provider, and the datum there is read as an account.
    // A selected datum that is no account gives the fallback text, so a comparison with a
    // contact's name fails readably.
    std::string selectedRowText(KRXFlickrMainMenuController& menu) {
        int32_t within = 0;
        pf::IRef<GXProvider> provider = menu.list()->providerForDataAtIndex(int32_t(menu.list()->selection()), &within);
        auto account = provider ? provider->dataAtIndex(within).objectValueAs<KRXInternetPhotosAccount>() : nullptr;
        return account ? account->accountName().value_or("") : "(not an account)";
    }

    // The row of a data index, which the list makes at its layout once the screen is shown; a
    // reload (the user's data arriving from the monitor's worker as the screen settles) makes
    // them again at the next one.
    GXControl& row(GXMenuController& screen, int64_t index) {
        EXPECT_TRUE(spinUntil([&] { return screen.list()->rowAtIndex(index) != nullptr; })) << "no row " << index;
        GXControl* made = screen.list()->rowAtIndex(index);
        // The function has to return a reference even when the wait has failed, and ASSERT cannot
        // be used in a function that returns a value. This blank control takes the missing row's
        // place, so the test reports a failure instead of following a null pointer.
        static pf::Ref<GXControl> none = GXControl::control();
        return made ? *made : *none;
    }

    std::string certificate;
    std::string key;
    vtest::photoshare::Service service;
    // Declared after the service because its handler calls the service: members are destroyed in
    // reverse order, so the server goes before the table it answers from.
    std::unique_ptr<vtest::LoopbackHTTPServer> server;
    pf::Ref<KRXFlickrMonitor> monitor;
    ArchiverDouble archiver;
    DefaultPhotosDouble defaults;
};

}  // namespace

// The root lists its two rows, the saved contacts and the saved searches, with the texts the
// string tables ship, and starts on Search.
TEST_F(KRXFlickrScreensTest, TheRootListsItsRowsThenTheSavedContactsAndSearches) {
    // Saved as "zoe" and then "ann", so finding "ann" first below shows sorting by name and not
    // the order of saving.
    saveContact("zoe");
    saveContact("ann");
    monitor->saveSearchTerm("harbour");
    auto menu = pushRoot();
    // Two fixed rows at 0 and 1, two contacts at 2 and 3 and one search at 4 make five.
    ASSERT_EQ(menu->list()->dataCount(), 5);
    EXPECT_EQ(menu->list()->selection(), 1) << "the search row";
    auto text = [&](int32_t index) {
        auto* item = dynamic_cast<GXMenuItem*>(menu->list()->rowAtIndex(index));
        return item ? item->text() : std::string("(no row)");
    };
    EXPECT_EQ(text(0), GXLocalizedString("FlickrAddContact"));
    EXPECT_EQ(text(1), GXLocalizedString("Search"));
    EXPECT_EQ(text(2), "ann") << "contacts by name";
    EXPECT_EQ(text(3), "zoe");
    EXPECT_EQ(text(4), "harbour");
    EXPECT_EQ(menu->accessibilityLabel(), GXLocalizedString("Flickr"));
    EXPECT_TRUE(menu->isLabelled(flickrscreens::kRootLabel));
}

// Adding a contact: a saved name is selected without asking the service, an unknown one leads to
// the retry entry, and a known one is saved and selected.
TEST_F(KRXFlickrScreensTest, AddingAContactChecksOnlyNamesNotSavedYet) {
    saveContact("bea");
    saveContact("zoe");
    auto menu = pushRoot();
    SoundRecorder played;

    menu->_handleAddSelection(row(*menu, 0));
    ui().settle();
    enter(*menu, "zoe");
    EXPECT_EQ(ui().stack().peekController(), menu.get());
    EXPECT_EQ(selectedRowText(*menu), "zoe");
    auto asked = [&](const std::string& call) {
        std::vector<std::string> calls = methodsAsked();
        return std::count(calls.begin(), calls.end(), call);
    };
    EXPECT_EQ(asked("flickr.people.findByUsername zoe"), 0) << "no request for a saved user";

    menu->_handleAddSelection(row(*menu, 0));
    ui().settle();
    {
        std::lock_guard lock(service.mutex());
        // Holding the reply keeps the wait prompt on screen; otherwise the answer could arrive
        // before the check for the prompt.
        service.holdFindByUsername = true;
    }
    enter(*menu, "nobody");
    EXPECT_TRUE(topAs<GXTextWithSpinnerController>(ui())) << "the wait prompt while the service is asked";
    service.release();
    // The answer reaches the screens through the main loop, so the change is waited for and not
    // read straight after the release.
    ASSERT_TRUE(spinUntil([&] { return topAs<GXTextEntryController>(ui()) != nullptr; }));
    auto* retry = topAs<GXTextEntryController>(ui());
    EXPECT_EQ(retry->title(), GXLocalizedString("FlickrUnknownContact"));
    // The root and the retry entry make 2; a wait prompt left between them would make 3.
    EXPECT_EQ(ui().stack().count(), 2u) << "the retry entry took the wait prompt's place";
    EXPECT_NE(ui().dump().find(GXLocalizedString("FlickrContactNotFound")), std::string::npos);

    // Typed into the retry entry, so this also shows that the second entry leads to the same
    // look-up as the first. This time the service has a reply with an nsid, and the name is saved.
    enter(*menu, "ann");
    ASSERT_TRUE(spinUntil([&] { return ui().stack().peekController() == menu.get(); }));
    EXPECT_EQ(selectedRowText(*menu), "ann");
    EXPECT_TRUE(GXAccountManager::sharedInstance()->accountWithNameOfType("ann", GXAccountType::flickr().get()));
    // Two sounds for the two selections of the add row; the three names entered in between add
    // none.
    EXPECT_EQ(played.waitFor(2), (std::vector<uint32_t>{SoundRecorder::idOf(1), SoundRecorder::idOf(1)}));
}

// A search shows its photos with the save button; saving turns it into the remove button, and
// removing returns to the root and takes the search away from the screen saver that showed it.
TEST_F(KRXFlickrScreensTest, ASearchIsSavedFromTheBrowserAndItsRemovalResetsTheScreenSaver) {
    auto menu = pushRoot();
    menu->_handleSearchSelection(row(*menu, 1));
    ui().settle();
    // The canned reply for this term holds two photos, so the search ends in the browser. A term
    // without photos ends in the alert of the next test.
    enter(*menu, "harbour");
    ASSERT_TRUE(spinUntil([&] { return topAs<GXPhotoBrowserController>(ui()) != nullptr; }));
    auto* browser = topAs<GXPhotoBrowserController>(ui());
    ui().settle();
    auto bannerTexts = [&] {
        std::vector<std::string> texts;
        for (const auto& button : browser->header()->buttons()) texts.push_back(button->text());
        return texts;
    };
    std::vector<std::string> texts = bannerTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), GXLocalizedString("SaveSearch"));
    // Held by a reference of its own, because the removal takes the browser off the stack while
    // the same button is being handled.
    pf::Ref<GXPhotoBrowserBannerButton> save = browser->header()->buttons().back();
    ASSERT_TRUE(save->selectionHandler()->handleSelectionForControl(*save));
    EXPECT_EQ(save->text(), GXLocalizedString("RemoveSearch"));
    EXPECT_EQ(monitor->savedSearchTerms(), std::vector<std::string>{"harbour"});

    auto facade = KRXSettingsFacade::sharedInstance();
    // The saver is given a collection with the search-results identifier and the term as its
    // title. The archiver double keeps both values, so the removal can recognise that the saver
    // shows this very search.
    facade->setScreenSaverPhotoCollection(pf::make<KRXFlickrCollection>(
        pf::Value::dictionary({{"photosetID", KRXFlickrSearchResultsCollectionID}, {"title", "harbour"}})));
    // Shows that the saver held the search beforehand; without this the default collection found
    // later would prove nothing about the removal.
    ASSERT_EQ(facade->screenSaverCollectionArchive()["name"].stringValue(), "harbour");

    ASSERT_TRUE(save->selectionHandler()->handleSelectionForControl(*save));
    ASSERT_TRUE(spinUntil([&] { return facade->screenSaverCollectionArchive()["type"].stringValue() == "default"; }));
    // The defaults double names 3 as its unset type and builds the identifier from it, so
    // "default-3" shows that the reset asked for that type and used the collection it got back.
    EXPECT_EQ(facade->screenSaverCollectionArchive()["id"].stringValue(), "default-3");
    EXPECT_EQ(ui().stack().peekController(), menu.get());
    EXPECT_TRUE(monitor->savedSearchTerms().empty());
}

// The fixture sets no reply for "cats & dogs", so the search brings no photos. The alert depends
// on the service's answer and is therefore waited for, while settling alone is enough to bring up
// the text entry.
TEST_F(KRXFlickrScreensTest, ASearchWithoutPhotosEndsInTheNoResultsAlert) {
    auto menu = pushRoot();
    menu->_handleSearchSelection(row(*menu, 1));
    ui().settle();
    enter(*menu, "cats & dogs");
    ASSERT_TRUE(spinUntil([&] { return topAs<GXAlertController>(ui()) != nullptr; }));
    EXPECT_NE(ui().dump().find("NoResultsForSearchTerm"), std::string::npos);
    EXPECT_FALSE(topAs<GXTextWithSpinnerController>(ui()));
}

// Choosing for the screen saver: a saved search or an album goes to the block, no browser opens.
TEST_F(KRXFlickrScreensTest, InTheScreenSaverChooserACollectionGoesToTheBlock) {
    monitor->saveSearchTerm("harbour");
    auto menu = pushRoot(flickrscreens::kModeScreenSaverChooser);
    std::vector<std::string> chosen;
    menu->setScreenSaverSelectionBlock([&](const pf::Ref<GXPhotoMediaCollection>& c) { chosen.push_back(c->collectionName().value_or("")); });
    // Saved searches come after the fixed rows and the contacts, so the last index is the
    // "harbour" row however many rows precede it.
    GXControl& saved = row(*menu, menu->list()->dataCount() - 1);
    ASSERT_TRUE(saved.selectionHandler());
    ASSERT_TRUE(saved.selectionHandler()->handleSelectionForControl(saved));

    auto account = KRXInternetPhotosAccount::account();
    account->setAccountName("ann");
    auto user = KRXFlickrCollectionController::initWithModeForAccount(flickrscreens::kModeScreenSaverChooser, account);
    // The user's screen gets the same block as the root, so both choices land in one list and
    // their order can be checked at the end.
    user->setScreenSaverSelectionBlock(menu->screenSaverSelectionBlock());
    ui().pushController(user);
    ui().settle();
    auto album = pf::make<KRXFlickrCollection>(pf::Value::dictionary({{"photosetID", "72157"}, {"title", "Boats"}}));
    // A bare menu item that carries the album is enough for the handler, so no albums have to be
    // fetched for the account. This local hides the fixture's row() for the rest of the test, so
    // rows of a screen have to be fetched above it.
    auto row = GXMenuItem::control();
    row->setObject(pf::Value(pf::Ref<pf::Object>(album)));
    EXPECT_TRUE(user->_handleCollectionSelection(*row));
    ui().settle();
    EXPECT_EQ(chosen, (std::vector<std::string>{"harbour", "Boats"}));
    EXPECT_EQ(ui().stack().peekController(), user.get()) << "no browser";
}

// In the chooser modes Play on the root and the user screen only plays the limit sound.
TEST_F(KRXFlickrScreensTest, PlayOnAChooserScreenPlaysTheLimitSoundOnly) {
    auto account = KRXInternetPhotosAccount::account();
    account->setAccountName("ann");
    // Three modes, two actions and two screens make twelve cases. Browse mode is the contrast:
    // there the limit sound must stay away.
    for (int32_t mode : {flickrscreens::kModeBrowse, flickrscreens::kModeScreenSaverChooser, flickrscreens::kModePhotoChooser}) {
        for (int32_t action : {kGXRemotePlayPauseButton, kGXRemotePlay}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", action " + std::to_string(action));
            // New controllers for each pair of mode and action. They are not pushed; the event
            // goes to them directly, so the answer is their own and not that of the stack.
            std::vector<pf::Ref<GXController>> screens{KRXFlickrMainMenuController::initWithMode(mode),
                                                       KRXFlickrCollectionController::initWithModeForAccount(mode, account)};
            for (const auto& screen : screens) {
                // A recorder for each screen, so a sound from the previous case is not counted for
                // this one.
                SoundRecorder played;
                auto event = GXEvent::eventWithActionValue(action, 1);
                const bool consumed = screen->gxEventAction(*event);
                const bool chooser = mode != flickrscreens::kModeBrowse;
                if (chooser) {
                    EXPECT_TRUE(consumed);
                    EXPECT_EQ(played.waitFor(1), std::vector<uint32_t>{SoundRecorder::idOf(17)});
                } else {
                    ui().settle();
                    EXPECT_EQ(std::count(played.waitFor(0).begin(), played.waitFor(0).end(), SoundRecorder::idOf(17)), 0);
                }
            }
        }
    }
}

// Browsing from contact to contact keeps the stack bounded: with six contacts screens, one more
// contact drops the oldest user and contacts screens.
TEST_F(KRXFlickrScreensTest, ContactToContactKeepsFiveContactsScreensBelowTheNewUserScreen) {
    pushRoot();
    pf::Ref<KRXFlickrContactsController> last;
    // Six pairs of screens over the root make 13 controllers: the root at 0, the screen of user i
    // at 2i + 1 and its contacts screen at 2i + 2.
    for (int i = 0; i < 6; ++i) {
        auto account = KRXInternetPhotosAccount::account();
        account->setAccountName("user" + std::to_string(i));
        ui().pushController(KRXFlickrCollectionController::initWithModeForAccount(0, account));
        last = KRXFlickrContactsController::initWithModeForAccount(0, account);
        ui().pushController(last);
    }
    ui().settle();
    ASSERT_EQ(ui().stack().controllersLabeled(flickrscreens::kContactsLabel).size(), 6u);
    // Kept as references, so positions can still be compared after some of these screens have left
    // the stack.
    std::vector<pf::Ref<GXController>> before = ui().stack().controllers();

    auto contact = KRXInternetPhotosAccount::account();
    contact->setAccountName("next");
    auto contactRow = GXMenuItem::control();
    contactRow->setObject(pf::Value(pf::Ref<pf::Object>(contact)));
    EXPECT_TRUE(last->_handleContactSelection(*contactRow));
    ui().settle();

    std::vector<pf::Ref<GXController>> after = ui().stack().controllers();
    EXPECT_EQ(ui().stack().controllersLabeled(flickrscreens::kContactsLabel).size(), 5u);
    auto* top = dynamic_cast<KRXFlickrCollectionController*>(after.back().get());
    ASSERT_TRUE(top);
    EXPECT_EQ(top->account(), contact);
    // One pair of screens leaves and one user screen arrives: 13 - 2 + 1 = 12.
    ASSERT_EQ(after.size(), before.size() - 1);
    EXPECT_TRUE(after[0]->isLabelled(flickrscreens::kRootLabel));
    // Index 3 held the screen of "user1"; it moves down to 1 once the two screens of "user0" are
    // gone.
    EXPECT_EQ(after[1], before[3]) << "the oldest user and contacts screens are gone";
}

// The rows and previews of the channel's factory: users and collections as 75-point rows (a user's
// display name under the name, a collection's photo count, the key photo or the loading
// picture), a user's latest photos as a menu screen's preview; other data go to the photo factory.
TEST_F(KRXFlickrScreensTest, TheFactoryMakesRowsAndPreviewsOfUsersAndCollectionsOnly) {
    auto factory = KRXFlickrControlFactory::controlFactory();
    auto handler = pf::make<GXBlockSelectionHandler>();
    factory->setSelectionHandler(pf::IRef<GXSelectionHandler>(handler));
    auto list = GXListControl::listControl();
    auto screen = pf::make<GXMediaMenuController>();

    // The primary photo is "11" while the assets below begin with "10", so a factory that simply
    // took the first asset would be caught.
    auto album = pf::make<KRXFlickrCollection>(pf::Value::dictionary(
        {{"photosetID", "72157"}, {"title", "Boats"}, {"primaryPhotoInfo", pf::Value::dictionary({{"id", "11"}})}}));
    std::vector<pf::IRef<GXMediaAsset>> photos;
    for (const char* id : {"10", "11"})
        photos.emplace_back(KRXFlickrAsset::assetWithAssetInfo(
            pf::Value::dictionary({{"id", id}, {"secret", "ab"}, {"farm", "3"}, {"server", "2"}})));
    album->setMediaAssets(photos);
    auto empty = pf::make<KRXFlickrCollection>(pf::Value::dictionary({{"photosetID", "72158"}, {"title", "Empty"}}));
    auto ann = KRXInternetPhotosAccount::account();
    ann->setAccountName("ann");
    ann->setDisplayName("Ann Lee");
    // Ann's key photo and preview come from this collection. Bea is given none, which makes her
    // the user whose data has not arrived yet.
    ann->setLastModifiedCollection(album);
    auto bea = KRXInternetPhotosAccount::account();
    bea->setAccountName("bea");

    // What one row has to show. An empty string means that the part stays blank, so an empty
    // collection has no count and not "(0)"; keyPhoto tells a thumbnail from the loading picture.
    const struct Case {
        const char* what;
        pf::Ref<pf::Object> datum;
        const char* text;
        const char* detail;
        const char* count;
        bool keyPhoto;
    } rows[] = {
        {"a user with a display name and photos", ann, "ann", "Ann Lee", "", true},
        {"a user with nothing loaded yet", bea, "bea", "", "", false},
        {"a collection with photos", album, "Boats", "", "(2)", true},
        {"an empty collection", empty, "Empty", "", "", false},
    };
    for (const Case& c : rows) {
        SCOPED_TRACE(c.what);
        // The container decides what is made: a list asks for a row, while the media menu screen
        // passed further down asks for a preview.
        pf::Ref<GXControl> made = factory->controlForData(pf::Value(c.datum), nullptr, list.get());
        auto* row = dynamic_cast<GXMenuItem*>(made.get());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(), c.text);
        EXPECT_EQ(row->detailedText(), c.detail);
        EXPECT_EQ(row->rightJustifiedText(), c.count);
        // The cast brings the block handler to the base type the row returns, so the two pointers
        // can be compared.
        EXPECT_EQ(row->selectionHandler().get(), static_cast<GXSelectionHandler*>(handler.get()));
        EXPECT_TRUE(row->displayInfoLoader());
        EXPECT_EQ(bool(row->imageProxy()), c.keyPhoto) << "the key photo's thumbnail, else the loading picture";
        if (c.keyPhoto) {
            // The same photo is expected for the album and for Ann, whose last modified collection
            // is that album.
            EXPECT_EQ(row->imageProxy()->object(), photos[1].object()) << "the set's primary photo, not its first";
        }
        // The constant is in points, so the expected value is scaled to the harness's screen
        // before the comparison.
        EXPECT_FLOAT_EQ(factory->heightForControlForData(pf::Value(c.datum), list.get()),
                        GXScaleHeightToScreen(KRXFlickrControlFactory::kRowHeight));
    }
    EXPECT_TRUE(factory->controlForData(pf::Value(pf::Ref<pf::Object>(ann)), nullptr, screen.get())) << "a user's preview";
    EXPECT_FALSE(factory->controlForData(pf::Value(pf::Ref<pf::Object>(album)), nullptr, screen.get()))
        << "a collection has no preview of this factory";
    EXPECT_FALSE(dynamic_cast<GXMenuItem*>(factory->controlForData(pf::Value(photos[0].object()), nullptr, list.get()).get()))
        << "a photo is the photo factory's";
}

// A user's screen starts on the first album; shown before the albums come, it moves there once
// they come, unless the user has already moved on.
TEST_F(KRXFlickrScreensTest, AUsersScreenShownBeforeItsAlbumsComeMovesToTheFirstOne) {
    for (bool movedOn : {false, true}) {
        SCOPED_TRACE(movedOn ? "moved on" : "stayed");
        // Each pass has an account ID of its own, so the second pass cannot be served from what
        // the first one loaded.
        const std::string nsid = movedOn ? "5@N00" : "4@N00";
        {
            std::lock_guard lock(service.mutex());
            service.replies["flickr.people.getPublicPhotos " + nsid] =
                "<rsp stat=\"ok\"><photos total=\"1\">" + photo("20") + "</photos></rsp>";
            // Held until the release below, so the screen is shown and settled before the user's
            // photos arrive.
            service.heldMethods.insert("flickr.people.getPublicPhotos");
        }
        pushRoot();
        auto dana = KRXInternetPhotosAccount::account();
        dana->setAccountName(movedOn ? "eve" : "dana");
        dana->setAccountID(nsid);
        auto user = KRXFlickrCollectionController::initWithModeForAccount(flickrscreens::kModeBrowse, dana);
        ui().pushController(user);
        ui().settle();
        // Without albums there are just the rows at 0 and 1, which is why the first album later
        // comes in at index 2.
        ASSERT_EQ(user->list()->dataCount(), 2) << "the albums are held back";
        EXPECT_EQ(user->list()->selection(), 0);
        if (movedOn) {
            // This press is what counts as moving on: the selection then has to stay at 1 when the
            // albums arrive.
            ui().press(kGXRemoteDownButton);
            ASSERT_EQ(user->list()->selection(), 1);
        }
        // The screen acts on the provider's notice of the albums, which may come later than the
        // rows themselves (notices are spaced out); this observer hears it after the screen does.
        bool albumsNoticed = false;
        // No sender is named, so notices of other providers may come in too. The block therefore
        // looks at the row count as well: a notice counts once it finds more than the two fixed
        // rows, and the flag then stays set.
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXProviderDataSetChangedNotification, nullptr, nullptr,
            [&](pf::Notification*) { albumsNoticed = albumsNoticed || user->list()->dataCount() > 2; });
        service.release();
        ASSERT_TRUE(spinUntil([&] { return albumsNoticed; }));
        // The block writes to a local of this pass, so the observer is removed before that local
        // goes out of scope.
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        ui().settle();
        EXPECT_EQ(user->list()->selection(), movedOn ? 1 : 2);
        // Empties the stack, so the next pass starts with a root of its own and not on top of this
        // pass's screens.
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
    }
}

// A user's screen adds an unsaved user and returns to the root on that user's row; for a saved
// user it asks before removing, and only the second button removes.
TEST_F(KRXFlickrScreensTest, AUsersScreenAddsTheUserOrRemovesThemAfterAsking) {
    auto menu = pushRoot();
    auto cleo = KRXInternetPhotosAccount::account();
    cleo->setAccountName("cleo");
    // The ID is given, so this user needs no look-up by name, for which the service has no reply.
    cleo->setAccountID("3@N00");
    auto user = KRXFlickrCollectionController::initWithModeForAccount(flickrscreens::kModeBrowse, cleo);
    ui().pushController(user);
    ui().settle();
    // When an index has no row, row() hands back a blank control. That is no GXMenuItem, so the
    // result is "(no row)" and not a crash.
    auto rowText = [&](GXMenuController& screen, int64_t index) {
        auto* item = dynamic_cast<GXMenuItem*>(&row(screen, index));
        return item ? item->text() : std::string("(no row)");
    };
    EXPECT_EQ(rowText(*user, 0), GXLocalizedString("FlickrAddSpecificContact"));
    EXPECT_TRUE(user->_handleAddSelection(row(*user, 0)));
    // Both conditions are waited for together, since the root may be on top before its list has
    // the new contact's row and has selected it.
    ASSERT_TRUE(spinUntil([&] { return ui().stack().peekController() == menu.get() && selectedRowText(*menu) == "cleo"; }));
    // Asks the account manager anew at each call, so the same lambda shows the state after adding,
    // after Cancel and after Remove.
    auto stored = [] { return GXAccountManager::sharedInstance()->accountWithNameOfType("cleo", GXAccountType::flickr().get()); };
    EXPECT_TRUE(stored());

    // A second screen for the same account object. The account is stored by now, so the first row
    // offers removal where the earlier screen offered adding.
    auto saved = KRXFlickrCollectionController::initWithModeForAccount(flickrscreens::kModeBrowse, cleo);
    ui().pushController(saved);
    ui().settle();
    EXPECT_EQ(rowText(*saved, 0), GXLocalizedString("FlickrRemoveContact"));
    // Cancel comes first, because a removal would leave neither the contact nor the screen for a
    // second pass.
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "Remove" : "Cancel");
        // Set up before the handler is called, because the confirmation runs as a modal inside
        // that call and the keys have to be pressed while it is open.
        whileModal([&] {
            EXPECT_NE(ui().dump().find("RemoveConfirmation"), std::string::npos);
            // The dialog opens on the button that cancels, so Select alone keeps the contact; one
            // press of Down reaches the button that removes.
            if (remove) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemoteSelectButton);
        });
        EXPECT_TRUE(saved->_handleRemoveSelection(row(*saved, 0)));
        ui().settle();
        // The screen and the stored account have to agree: Cancel leaves both in place, Remove
        // takes both away.
        EXPECT_EQ(ui().stack().peekController() == saved.get(), !remove);
        EXPECT_EQ(bool(stored()), !remove);
    }
}
