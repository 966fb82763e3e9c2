/*
 * Drives a list screen through loading, failing, refreshing, previewing, playing and typing
 * against a library client whose answers the test controls. The fixture puts such a client on a
 * server named "Den" and pushes the screen over a plain root screen; the screen then builds its
 * queries, the client answers them, and the rows are read from the screen's data. Completions
 * arrive on the run loop, so tests settle or advance it before they look at the outcome. Listed
 * servers, the localized strings and the two shared interfaces outlive a single test, which is why
 * the fixture undoes its changes to them.
 */
#include "ui/controllers/GXDataQueryController.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "tests/support/LibraryClients.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/KRXPlayQueueInterface.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A library's client whose queries answer as the test says: from the library, timed out, or only
// when the test releases them. Queries run as they are submitted; their completions still come on
// the main run loop.
class ScriptedClient final : public vtest::ConnectingLibraryClient {
public:
    // The mode is read at the moment a query is submitted. Changing it affects later queries and
    // leaves those already held waiting for release().
    enum class Answer { library, timeOut, hold };

    ScriptedClient(std::string name, uint32_t type, pf::Ref<KRXDataLibrary> library, Connect connect = Connect::now)
        : vtest::ConnectingLibraryClient(std::move(name), type, std::move(library), connect) {}

    Answer answer = Answer::library;
    // What is needed to complete a query later. The references keep the query alive after the
    // screen has let go of it, so a test can still read the status of a cancelled one.
    struct Held {
        pf::Ref<KRXDataQuery> query;
        pf::Ref<pf::DispatchQueue> queue;
        CompletionHandler handler;
    };
    std::vector<Held> held;
    // Counts the queries that reach the client whichever way they are answered, pre-data, preview
    // and play queries included.
    int submitted = 0;

    // Answers a held query from the library (a late answer when it was cancelled meanwhile).
    void release(size_t index) {
        // The copy stays valid even if another query is held meanwhile and the vector reallocates.
        // The entry is not erased, so the indexes of other held queries do not shift; an index out
        // of range throws.
        Held h = held.at(index);
        // Results go in before the completion is reported, so the handler finds them there. The
        // query's status is not looked at first, which is what lets a cancelled query be answered
        // late.
        h.query->setResults(resultsForQuery(*h.query));
        completeQuery(h.query.get(), kKRXDataQueryStatusFinished, h.queue, h.handler);
    }
    void postUpdate() { postDataUpdate(pf::Value::dictionary()); }
    // Refusing asynchronous processing makes a submission run at once, so submitted and held are
    // already up to date when the call that caused the query returns.
    bool processQueryAsync(KRXDataQuery*) const override { return false; }

protected:
    // Not public, so an instance can be neither a local variable nor deleted directly; it is
    // released through pf::Ref.
    ~ScriptedClient() override = default;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        ++submitted;
        switch (answer) {
        case Answer::library:
            return KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
        case Answer::timeOut:
            // The error is attached before the failure is reported, so the handler can choose its
            // alert from it.
            query->setError(pf::make<pf::Error>(pf::PFURLErrorDomain, -1001));
            return completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        case Answer::hold:
            // No completion is sent from here, so the screen goes on waiting until the test calls
            // release().
            held.push_back({query, queue, handler});
            return;
        }
    }
};

// A list screen over the client's items: one row per item, named by it.
class ItemsScreen final : public GXDataQueryController {
public:
    using GXDataQueryController::GXDataQueryController;
    // Goes up each time the screen builds a data query, which is how the tests count loads and
    // reloads. A screen with ownRows set leaves it at 0.
    int dataQueries = 0;
    int previewAnswers = 0;
    // Kept to compare identity only. It does not keep the query alive; in the test that reads it,
    // the client's held list does.
    KRXDataQuery* lastPreviewQuery = nullptr;
    // How many rows stand in front of the first data row. Typed selection adds it to the index of
    // the item found: item 0 with an offset of 2 selects row 2.
    int32_t offset = 0;
    bool previews = false;
    bool plays = false;
    int played = 0;
    // A pre-data query (its results are not looked at) before the data query.
    bool preData = false;
    // Rows of the screen's own, without a data query.
    int32_t ownRows = -1;
    // The answer for whatever item is asked about, null unless a test sets it.
    pf::Ref<pf::IndexPath> rowOfItem;

    pf::Ref<KRXDataQuery> newPreDataQuery() override {
        // Null means there is no such step, so by default loading begins with the data query.
        return preData ? pf::make<KRXDataQuery>(kKRXDataQueryTypeItems) : nullptr;
    }
    pf::Ref<KRXDataQuery> newDataQuery() override {
        // Leaves before the counter moves, because a screen with its own rows loads nothing. The
        // list then shows without waiting for the client.
        if (ownRows >= 0) return nullptr;
        ++dataQueries;
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        // The name gives the row its text and is what typed phrases are matched with; the other
        // two properties decide whether a row is dimmed.
        for (const char* property : {kKRXDataPropertyName, kKRXDataPropertyIsItemDisabled, kKRXDataPropertyIsMediaAvailable})
            query->addProperty(property);
        return query;
    }
    pf::Ref<KRXDataQuery> newPreviewQueryForIndexPath(const pf::IndexPath&) override {
        // Off by default, so that a change of focus submits nothing and the query counts of the
        // other tests hold.
        return previews ? pf::make<KRXDataQuery>(kKRXDataQueryTypeItems) : nullptr;
    }
    pf::Ref<KRXDataQuery> newPlayQueryForIndexPath(const pf::IndexPath&) override {
        return plays ? pf::make<KRXDataQuery>(kKRXDataQueryTypeItems) : nullptr;
    }
    void playQueryComplete(KRXDataQuery&) override { ++played; }
    bool previewQueryComplete(KRXDataQuery& query) override {
        ++previewAnswers;
        lastPreviewQuery = &query;
        return true;
    }
    int32_t typeaheadSelectionOffset() const override { return offset; }
    pf::Ref<pf::IndexPath> indexPathForDataItem(KRXDataItem&) override { return rowOfItem; }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override {
        if (ownRows >= 0) return ownRows;
        // Before results arrive data() is null and not an array, so the check makes such a list
        // empty instead of counting a value without elements.
        return int32_t(data().isArray() ? data().count() : 0);
    }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override {
        auto row = GXMenuItem::control();
        // Rows of the screen's own have no item behind them, so this returns before data() is
        // indexed.
        if (ownRows >= 0) return pf::Ref<GXControl>(row);
        pf::Value item = data().arrayValue().at(size_t(path.row()));
        row->setText(item.objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyName).stringValue());
        row->setObject(item);
        return pf::Ref<GXControl>(row);
    }

private:
    ~ItemsScreen() override = default;
};

// Gives each test a running interface with the shipped texts and a library of three items, and
// keeps the servers it lists so that they can be removed again.
class GXDataQueryControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The shipped texts, so that the filled-in formats show.
        std::filesystem::copy_file(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj/Localizable.strings",
                                   bundle() + "/Localizable.strings");
        // The strings file was put into the bundle after ui() ran, so the manager has to be told
        // before a test looks up a text.
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle());
        KRXLNSManagerInterface::setShared(&lanshare);
        library = pf::make<KRXDataLibrary>();
        // Rows keep the order of insertion: Abba is row 0, Éclair row 1 and Zed row 2. The
        // accented name is there for the typing test.
        for (const char* name : {"Abba", "Éclair", "Zed"})
            library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, name}}));
    }
    void TearDown() override {
        // Servers are listed through a static call and not in the fixture, so those left behind
        // would still be listed for the next test.
        for (const auto& server : servers) KRXDataServer::removeServer(server);
        // Both interfaces are set as bare pointers to objects that do not outlast the test, so
        // they are cleared before anything later can reach them.
        KRXLNSManagerInterface::setShared(nullptr);
        KRXPlayQueueInterface::setShared(nullptr);
        // The file goes first and the manager is told afterwards, so that it sees the bundle
        // without the texts. A leftover file would also make copy_file throw if the same bundle
        // were set up again.
        std::filesystem::remove(bundle() + "/Localizable.strings");
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle());
        vtest::UIHarnessTest::TearDown();
    }
    std::string bundle() const { return root().path() + "/Applications/Vimmera.app"; }

    // A listed, available server "Den" with a client of the kind.
    pf::Ref<ScriptedClient> clientOnServer(uint32_t kind, ScriptedClient::Connect connect = ScriptedClient::Connect::now,
                                           uint32_t serverType = kKRXDataServerTypeLibrary) {
        // The number of servers made so far goes into the identifier, giving den-0, den-1 and so
        // on. A test with several clients thus has distinct servers that all show the name "Den".
        auto server = pf::make<KRXDataServer>("Den", pf::Value("den-" + std::to_string(servers.size())), serverType);
        server->setServerStatus(kKRXDataServerStatusAvailable);
        // The client's name differs from the server's on purpose: the wait prompt shows "Den
        // Music", while the connection alert shows "Den".
        auto client = pf::make<ScriptedClient>("Den Music", kind, library, connect);
        // Registered before the server is listed, so that a lookup through the new server already
        // finds its client.
        server->registerDataClient(client);
        KRXDataServer::addServer(server);
        servers.push_back(server);
        return client;
    }
    // Pushed over a root screen.
    pf::Ref<ItemsScreen> push(pf::Ref<ItemsScreen> screen) {
        // The root is pushed once per test and shared by later screens, so a count of 1 means that
        // only the root is left.
        if (ui().stack().count() == 0) ui().pushController(pf::make<GXViewController>());
        ui().pushController(screen);
        return screen;
    }
    pf::Ref<ItemsScreen> pushForClient(const pf::Ref<ScriptedClient>& client) {
        // Connecting before the push lets the screen go straight to its queries. Tests about the
        // connection itself build the screen from a server identifier instead.
        client->connect();
        return push(pf::make<ItemsScreen>(pf::Ref<KRXDataClient>(client), client->clientType()));
    }
    bool onStack(const GXController* screen) {
        for (const auto& controller : ui().stack().controllers())
            if (controller.get() == screen) return true;
        return false;
    }
    // A failure is shown by making the alert the screen's view. Null therefore means no alert is
    // up, whether the view is the list, a wait prompt or nothing at all.
    static GXAlertControl* alertOf(const GXDataQueryController& screen) {
        return dynamic_cast<GXAlertControl*>(screen.view());
    }

    // Counts the connections asked of it, which tells a first attempt from a retry.
    vtest::LanshareConnector lanshare;
    pf::Ref<KRXDataLibrary> library;
    std::vector<pf::Ref<KRXDataServer>> servers;
};

}  // namespace

TEST_F(GXDataQueryControllerTest, AConnectedClientsResultsBecomeTheListsRows) {
    auto client = clientOnServer(kKRXDataClientTypeScript);
    auto screen = pushForClient(client);
    ui().settle();
    // The view being the media menu view is how these tests recognise that the list is showing, as
    // opposed to a prompt or an alert.
    EXPECT_EQ(screen->view(), screen->mediaMenuView());
    EXPECT_EQ(screen->data().count(), 3u);
    // With no item to select, the selection falls on the first row.
    EXPECT_EQ(screen->mediaMenuView()->list()->selectedIndex(), 0);
    EXPECT_FALSE(screen->isProcessingQuery());
}

TEST_F(GXDataQueryControllerTest, WithoutADataQueryTheListShowsAtOnceWithTheItemToSelect) {
    auto client = clientOnServer(kKRXDataClientTypeScript);
    client->connect();
    auto screen = pf::make<ItemsScreen>(pf::Ref<KRXDataClient>(client), client->clientType());
    // These settings come before the push, because pushing starts the load and would read them too
    // early otherwise.
    screen->ownRows = 4;
    screen->rowOfItem = pf::IndexPath::make(0, 2);
    screen->setDataItemToSelect(pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client)));
    push(screen);
    // Looked at before the run loop has had a turn: the list is there as part of the push itself.
    // The selection is checked after settling.
    EXPECT_EQ(screen->view(), screen->mediaMenuView());
    EXPECT_TRUE(screen->data().isNull());
    ui().settle();
    EXPECT_EQ(screen->mediaMenuView()->list()->selectedIndex(), 2);
    EXPECT_EQ(client->submitted, 0);
}

// The same timeout gives two outcomes. For a shared library the title carries the server's name,
// even when the pre-data query is the one that fails; for the script kind the generic error
// appears without a second text.
TEST_F(GXDataQueryControllerTest, ATimedOutLoadNamesTheComputerOnlyForSharedLibraries) {
    struct Row {
        uint32_t kind;
        bool preData;
        std::string title;
        std::string text;
    };
    const std::string computer = pf::format(GXLocalizedString("LanshareFailedToConnectTitle"), "Den");
    const Row rows[] = {
        {kKRXDataClientTypeSharedLibrary, false, computer, GXLocalizedString("LanshareFailedToConnectDesc")},
        {kKRXDataClientTypeSharedLibrary, true, computer, GXLocalizedString("LanshareFailedToConnectDesc")},
        {kKRXDataClientTypeScript, false, GXLocalizedString("GenericError"), ""},
    };
    // Pins the finished text. The rows below compare against the same lookup, so on their own they
    // could agree on an unresolved key.
    EXPECT_EQ(computer, "Cannot connect to “Den”");
    for (const Row& row : rows) {
        SCOPED_TRACE(pf::format("kind %u, pre-data %d", row.kind, row.preData));
        auto client = clientOnServer(row.kind);
        client->answer = ScriptedClient::Answer::timeOut;
        client->connect();
        auto screen = pf::make<ItemsScreen>(pf::Ref<KRXDataClient>(client), client->clientType());
        screen->preData = row.preData;
        push(screen);
        ui().settle();
        GXAlertControl* alert = alertOf(*screen);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->type(), 2);
        EXPECT_EQ(alert->primaryText(), row.title);
        EXPECT_EQ(alert->secondaryText(), row.text);
        EXPECT_EQ(client->submitted, 1);  // a timed-out pre-data query asks nothing further
        // Takes the screen away so that the next row starts from the root alone, with a server and
        // client of its own.
        ui().stack().removeController(screen);
        ui().settle();
    }
}

// No server is listed in this test, so the name in the title can come only from the identifier
// given to the screen.
TEST_F(GXDataQueryControllerTest, AComputerNoLongerListedIsNamedByItsIdentifiersService) {
    struct Row {
        const char* what;
        pf::Value serverID;
        std::string name;
    };
    const Row rows[] = {
        {"shared library", pf::Value(pf::make<KRXLNSDataServerID>(7, 9, "Den's Mac")), "Den's Mac"},
        {"read back without its service", pf::Value(pf::make<KRXLNSDataServerID>(7, 9, "")), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // This constructor takes an identifier in place of a client and leaves finding the server
        // to the screen. As none is listed, it ends in the alert without a connection.
        auto screen = push(pf::make<ItemsScreen>(row.serverID, kKRXDataClientTypeSharedLibrary));
        ui().settle();
        GXAlertControl* alert = alertOf(*screen);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->primaryText(), pf::format(GXLocalizedString("LanshareFailedToConnectTitle"), row.name));
        EXPECT_EQ(alert->secondaryText(), GXLocalizedString("LanshareFailedToConnectDesc"));
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(GXDataQueryControllerTest, EmptyResultsShowTheNoContentAlertButARefreshLeavesTheStack) {
    auto client = clientOnServer(kKRXDataClientTypeScript);
    // Emptied before the push, so this is a first load that finds nothing and not yet a refresh.
    client->setLibrary(pf::make<KRXDataLibrary>());
    auto screen = pushForClient(client);
    ui().settle();
    GXAlertControl* alert = alertOf(*screen);
    ASSERT_NE(alert, nullptr);
    // The expected title is taken from an alert made for the same error instead of being written
    // out, so it follows the strings in use.
    EXPECT_EQ(alert->primaryText(), GXAlertControl::alertForError(*errorWithGXError(300))->primaryText());

    // Loaded once, then emptied: the refresh that finds nothing takes the screen away, no alert.
    client->setLibrary(library);
    screen->restartDataQueryProcess();
    ui().settle();
    EXPECT_EQ(screen->view(), screen->mediaMenuView());
    client->setLibrary(pf::make<KRXDataLibrary>());
    client->postUpdate();
    ui().settle();
    EXPECT_FALSE(onStack(screen.get()));
    // The local reference keeps the screen alive after it has left the stack, so its last view can
    // still be read: the list, with no alert put in its place.
    EXPECT_EQ(screen->view(), screen->mediaMenuView());
}

TEST_F(GXDataQueryControllerTest, TheDelayedSpinnerKeepsOneTimerAndNeverShowsWhenHiddenInTime) {
    auto client = clientOnServer(kKRXDataClientTypeScript);
    // The load is never answered, so the spinner stays wanted for as long as the test lasts.
    client->answer = ScriptedClient::Answer::hold;
    auto screen = pushForClient(client);
    EXPECT_EQ(screen->view(), nullptr);  // blank while the prompt waits its turn
    pf::Timer* timer = screen->spinnerTimer();
    ASSERT_NE(timer, nullptr);
    // Asks again while the first timer is pending. The same pointer afterwards shows that the
    // request neither restarted the wait nor added a second timer.
    screen->_showSpinnerDelayDisplayLoadingText(true, true, true);
    EXPECT_EQ(screen->spinnerTimer(), timer);
    // One second is short of the delay, which the next test places between 1.4 and 1.6 seconds, so
    // the hiding comes while the timer is still running.
    ui().advance(1.0);
    screen->_showSpinnerDelayDisplayLoadingText(false, false, false);
    // Makes three seconds in all, well past the moment at which the prompt would have come up.
    ui().advance(2.0);
    EXPECT_EQ(screen->view(), nullptr);
    EXPECT_EQ(screen->spinnerTimer(), nullptr);
}

TEST_F(GXDataQueryControllerTest, TheWaitPromptNamesTheLoadingTextElseTheClient) {
    struct Row {
        // Without a text of its own the screen falls back to the client's name, giving "Loading
        // Den Music…".
        std::optional<std::string> loadingText;
        std::string prompt;
    };
    const Row rows[] = {{"Kitchen", "Loading Kitchen…"}, {std::nullopt, "Loading Den Music…"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prompt);
        auto client = clientOnServer(kKRXDataClientTypeScript);
        client->answer = ScriptedClient::Answer::hold;
        client->connect();
        auto screen = pf::make<ItemsScreen>(pf::Ref<KRXDataClient>(client), client->clientType());
        screen->setSpinnerLoadingText(row.loadingText);
        push(screen);
        // The two advances bracket the delay: still blank at 1.4 seconds, prompt up at 1.6.
        ui().advance(1.4);
        EXPECT_EQ(screen->view(), nullptr);
        ui().advance(0.2);
        auto* prompt = dynamic_cast<GXWaitPromptControl*>(screen->view());
        ASSERT_NE(prompt, nullptr);
        ASSERT_NE(prompt->prompt(), nullptr);
        EXPECT_EQ(prompt->prompt()->string(), row.prompt);
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(GXDataQueryControllerTest, AReplacedPreviewQuerysLateAnswerChangesNothing) {
    auto client = clientOnServer(kKRXDataClientTypeScript);
    auto screen = pushForClient(client);
    ui().settle();
    screen->previews = true;
    // Switched after the list has loaded, so the held queries are the two previews alone, at index
    // 0 and 1.
    client->answer = ScriptedClient::Answer::hold;
    GXListView& list = *screen->mediaMenuView()->list();
    auto first = pf::IndexPath::make(0, 0);
    auto second = pf::IndexPath::make(0, 1);
    screen->listDidFocusItemAtIndexPath(list, first.get());
    // Comes without letting the run loop turn, so the first preview is still unanswered when the
    // second replaces it.
    screen->listDidFocusItemAtIndexPath(list, second.get());
    ASSERT_EQ(client->held.size(), 2u);
    EXPECT_EQ(client->held[0].query->status(), kKRXDataQueryStatusCancelled);
    // Answers the cancelled query all the same. Cancelling does not stop a completion from
    // arriving, so the screen itself has to drop it.
    client->release(0);
    ui().settle();
    EXPECT_EQ(screen->previewAnswers, 0);
    client->release(1);
    ui().settle();
    EXPECT_EQ(screen->previewAnswers, 1);
    // One answer alone could still be the wrong one; comparing the query shows it was the later
    // preview.
    EXPECT_EQ(screen->lastPreviewQuery, client->held[1].query.get());
}

TEST_F(GXDataQueryControllerTest, AScreenGoneBeforeItsAnswerCancelsItAndTheAnswerDoesNothing) {
    auto client = clientOnServer(kKRXDataClientTypeScript);
    client->answer = ScriptedClient::Answer::hold;
    // Does not keep the screen alive, so it tells whether anything else still does once the stack
    // and the inner scope have let go.
    pf::Weak<ItemsScreen> weak;
    {
        auto screen = pushForClient(client);
        weak = screen;
        ui().stack().removeController(screen);
        ui().settle();
    }
    ui().settle();
    ASSERT_EQ(client->held.size(), 1u);
    // The client still holds the query's completion handler here, so null also shows that the
    // handler keeps no strong reference to the screen.
    EXPECT_EQ(weak.strongRef(), nullptr);
    EXPECT_EQ(client->held[0].query->status(), kKRXDataQueryStatusCancelled);
    // Runs the completion after the screen is gone. There is no state left to check; the handler
    // has to cope with the missing screen.
    client->release(0);
    ui().settle();
}

TEST_F(GXDataQueryControllerTest, TheCloudLibrarysFailedConnectionHasItsOwnTexts) {
    auto client = clientOnServer(kKRXDataClientTypeCloudMusic, ScriptedClient::Connect::fails,
                                 kKRXDataServerTypeNotServed);
    // Built from the server's identifier, so the screen makes the connection itself and meets its
    // failure.
    auto screen = push(pf::make<ItemsScreen>(servers.back()->serverID(), kKRXDataClientTypeCloudMusic));
    ui().settle();
    GXAlertControl* alert = alertOf(*screen);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->primaryText(), GXLocalizedString("LumoraMatchTitle"));
    EXPECT_EQ(alert->secondaryText(), GXLocalizedString("LumoraMatchConnectionFailure"));
    // The failure comes ahead of loading, so the screen was not even asked for a data query.
    EXPECT_EQ(screen->dataQueries, 0);
}

TEST_F(GXDataQueryControllerTest, AComputerIsConnectedThroughTheLanshareManagerBeforeItIsAsked) {
    auto client = clientOnServer(kKRXDataClientTypeSharedLibrary);
    auto screen = push(pf::make<ItemsScreen>(servers.back()->serverID(), kKRXDataClientTypeSharedLibrary));
    ui().settle();
    EXPECT_EQ(lanshare.connects, 1);
    // The screen was given only an identifier; it has found the client registered on that server.
    EXPECT_EQ(screen->dataClient(), client.get());
    EXPECT_EQ(screen->data().count(), 3u);

    // Without a manager nothing connects: the failure shows at once.
    KRXLNSManagerInterface::setShared(nullptr);
    // Needs a fresh server and client, since the first client is connected by now and would load
    // without the manager.
    clientOnServer(kKRXDataClientTypeSharedLibrary);
    auto alone = push(pf::make<ItemsScreen>(servers.back()->serverID(), kKRXDataClientTypeSharedLibrary));
    ui().settle();
    ASSERT_NE(alertOf(*alone), nullptr);
    EXPECT_EQ(alertOf(*alone)->primaryText(), "Cannot connect to “Den”");
}

TEST_F(GXDataQueryControllerTest, TheServersStatusChangesWhileConnecting) {
    // While the connection is pending, a recovered server turning available leaves the screen
    // waiting and logs a line. Falling back to discovered or resolving brings the alert, and a
    // server that is gone takes the screen off the stack without one.
    struct Row {
        const char* name;
        int32_t before, after;
        bool alert;
        bool popped;
        bool logged;
    };
    const Row rows[] = {
        {"a recovered server available again", kKRXDataServerStatusResolving, kKRXDataServerStatusAvailable, false,
         false, true},
        {"back to discovered", kKRXDataServerStatusAvailable, kKRXDataServerStatusDiscovered, true, false, false},
        {"resolving", kKRXDataServerStatusAvailable, kKRXDataServerStatusResolving, true, false, false},
        {"gone", kKRXDataServerStatusAvailable, kKRXDataServerStatusGone, false, true, false},
    };
    ui().captureLog({"GXLog"}, 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lines logged for an earlier row would otherwise count for this one.
        ui().clearRecords();
        // A client that never finishes connecting holds the screen in the state where the server's
        // status matters.
        clientOnServer(kKRXDataClientTypeSharedLibrary, ScriptedClient::Connect::never);
        // Refers into the vector, so it is valid only until another server is added; each row
        // takes it anew after clientOnServer().
        auto& server = servers.back();
        server->setServerStatus(row.before);
        server->setRecovered(true);
        auto screen = push(pf::make<ItemsScreen>(server->serverID(), kKRXDataClientTypeSharedLibrary));
        screen->setAttemptConnectionOnRecoveredServer(true);
        ui().settle();
        server->setServerStatus(row.after);
        ui().settle();
        EXPECT_EQ(alertOf(*screen) != nullptr, row.alert);
        EXPECT_EQ(onStack(screen.get()), !row.popped);
        bool logged = false;
        for (const auto& line : ui().logLines())
            logged |= line.message.find("is marked as available AND is a recovered server") != std::string::npos;
        EXPECT_EQ(logged, row.logged);
        // The row whose server is gone has already lost its screen, so removal is done only where
        // one is left.
        if (onStack(screen.get())) ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(GXDataQueryControllerTest, ARecoveredServersDisconnectedClientIsReconnectedOnce) {
    auto client = clientOnServer(kKRXDataClientTypeSharedLibrary, ScriptedClient::Connect::never);
    auto& server = servers.back();
    server->setRecovered(true);
    auto screen = push(pf::make<ItemsScreen>(server->serverID(), kKRXDataClientTypeSharedLibrary));
    screen->setAttemptConnectionOnRecoveredServer(true);
    ui().settle();
    ASSERT_EQ(lanshare.connects, 1);
    // Passing through Connecting first makes NotConnected arrive as the end of an attempt. The
    // count of connections goes from 1 to 2 here and stays at 2 after the second round.
    client->connectionCompletedWithStatus(kKRXDataClientStatusConnecting);
    client->connectionCompletedWithStatus(kKRXDataClientStatusNotConnected);
    ui().settle();
    EXPECT_EQ(lanshare.connects, 2);
    EXPECT_EQ(alertOf(*screen), nullptr);
    // A second disconnection is a failure: the flag was spent.
    client->connectionCompletedWithStatus(kKRXDataClientStatusConnecting);
    client->connectionCompletedWithStatus(kKRXDataClientStatusNotConnected);
    ui().settle();
    EXPECT_EQ(lanshare.connects, 2);
    EXPECT_NE(alertOf(*screen), nullptr);
}

TEST_F(GXDataQueryControllerTest, DataUpdatesRefreshOnTopOnceWhenExhumedAndNotForOtherKinds) {
    // Two updates are posted per row. On top each one reloads, giving 2; while buried they only
    // mark the screen, giving 1 reload when it is uncovered; a kind outside updateTypes gives 0.
    struct Row {
        const char* name;
        bool buried;
        uint32_t updateTypes;
        int reloads;
    };
    const Row rows[] = {
        {"on top", false, kKRXDataClientTypeScript, 2},
        {"buried, two updates", true, kKRXDataClientTypeScript, 1},
        {"another kind", false, kKRXDataClientTypeRadio, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto client = clientOnServer(kKRXDataClientTypeScript);
        auto screen = pushForClient(client);
        screen->setUpdateDataClientTypes(row.updateTypes);
        ui().settle();
        // Taken after the first load, so that the later difference counts reloads alone.
        int loads = screen->dataQueries;
        pf::Ref<GXViewController> cover = pf::make<GXViewController>();
        if (row.buried) ui().pushController(cover);
        ui().settle();
        client->postUpdate();
        client->postUpdate();
        ui().settle();
        if (row.buried) {
            // A covered screen remembers that it is out of date but asks for nothing until it is
            // on top again.
            EXPECT_TRUE(screen->refreshNeeded());
            EXPECT_EQ(screen->dataQueries, loads);
            ui().stack().removeController(cover);
            ui().settle();
        }
        EXPECT_EQ(screen->dataQueries - loads, row.reloads);
        EXPECT_FALSE(screen->refreshNeeded());
        EXPECT_EQ(screen->view(), screen->mediaMenuView());
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(GXDataQueryControllerTest, AClientThatStopsBeingConnectedReturnsToTheRootScreen) {
    for (bool buried : {false, true}) {
        SCOPED_TRACE(buried ? "buried" : "on top");
        auto client = clientOnServer(kKRXDataClientTypeScript);
        auto screen = pushForClient(client);
        ui().settle();
        if (buried) ui().pushController(pf::make<GXViewController>());
        ui().settle();
        client->disconnect();
        ui().settle();
        // On top the screen leaves at once and has nothing to remember. Under another screen it
        // sets this flag and stays on the stack until the cover is popped.
        EXPECT_EQ(screen->popToRootWhenExhumed(), buried);
        if (buried) {
            EXPECT_TRUE(onStack(screen.get()));
            ui().stack().popController();
            ui().settle();
        }
        EXPECT_FALSE(onStack(screen.get()));
        // Only the root remains, and the second round reuses it.
        EXPECT_EQ(ui().stack().count(), 1u);
    }
}

TEST_F(GXDataQueryControllerTest, TypingSelectsTheFirstRowItsPhraseBegins) {
    // Added before the client is pushed, so "The Beatles" becomes row 3 and "The" row 4.
    for (const char* name : {"The Beatles", "The"})
        library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, name}}));
    auto client = clientOnServer(kKRXDataClientTypeScript);
    auto screen = pushForClient(client);
    ui().settle();
    GXListView& list = *screen->mediaMenuView()->list();
    auto accumulator = GXTypeaheadPhraseAccumulator::sharedInstance();
    // "The Beatles" is matched as "Beatles", so "beat" finds row 3 and "the b" finds nothing.
    // "abba" is item 0, and its offset of 2 selects row 2.
    struct Row {
        std::string phrase;
        int32_t offset;
        bool taken;
        int32_t selected;
    };
    const Row rows[] = {
        {"eclair", 0, true, 1},  // case and accents aside
        {"ZE", 0, true, 2},
        {"beat", 0, true, 3},  // the leading noise word is not typed
        {"the b", 0, false, 3},
        {"the", 0, true, 4},   // a name of noise words only is kept whole
        {"abba", 2, true, 2},  // rows in front of the data
        {"nothing", 0, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.phrase);
        screen->offset = row.offset;
        EXPECT_EQ(screen->typeaheadPhraseAccumulatorPhraseChanged(*accumulator, row.phrase), row.taken);
        // A phrase that finds nothing leaves the selection of the row before it, so the order of
        // the table matters: 3 stays after "the b" and 2 after "nothing".
        EXPECT_EQ(list.selectedIndex(), row.selected);
    }
    // "bba" occurs inside "Abba" but does not begin it, so it is no match.
    EXPECT_EQ(screen->itemIndexForPhraseInItems("bba", screen->data()), GXDataQueryController::kItemNotFound);
    // The shown list screen takes typed phrases; once it is covered it no longer does.
    EXPECT_EQ(accumulator->phraseChangeHandler().get(), screen.get());
    ui().pushController(pf::make<GXViewController>());
    ui().settle();
    EXPECT_NE(accumulator->phraseChangeHandler().get(), screen.get());
}

TEST_F(GXDataQueryControllerTest, DisabledRowsAndAnUnavailableSelectedRowAreDimmed) {
    // Replaced before clientOnServer(), which hands the fixture's current library to the client.
    library = pf::make<KRXDataLibrary>();
    library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, "Off"}, {kKRXDataPropertyIsItemDisabled, true}}));
    library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, "Here"}, {kKRXDataPropertyIsMediaAvailable, true}}));
    library->addItem(pf::Value::dictionary({{kKRXDataPropertyName, "Gone"}, {kKRXDataPropertyIsMediaAvailable, false}}));
    auto client = clientOnServer(kKRXDataClientTypeScript);
    auto screen = pushForClient(client);
    ui().settle();
    GXListView& list = *screen->mediaMenuView()->list();
    // A row without a visible menu item counts as not dimmed.
    auto rowDimmed = [&](int32_t row) {
        auto* item = dynamic_cast<GXMenuItem*>(list.visibleControlAtIndex(row));
        return item && item->isDimmed();
    };
    // The selected row is lit unless its media is unavailable; the others keep their state.
    list.selectItemAtIndex(1);
    ui().settle();
    screen->_updateDisabledStateForMenusInList(list);
    EXPECT_TRUE(rowDimmed(0));
    EXPECT_FALSE(rowDimmed(1));
    EXPECT_TRUE(rowDimmed(2));
    // Selecting normally lights a row, so moving the selection onto the unavailable one checks the
    // exception: it has to stay dimmed.
    list.selectItemAtIndex(2);
    ui().settle();
    screen->_updateDisabledStateForMenusInList(list);
    EXPECT_TRUE(rowDimmed(2));
}

TEST_F(GXDataQueryControllerTest, PlayingARowQueuesItWhenThePlayQueueTakesTheClient) {
    // Accepts whichever client it is asked about and records what it is given, so the test can
    // tell queueing from playing.
    struct Queue final : KRXPlayQueueInterface {
        bool isQueueingEnabled() override { return true; }
        bool isQueueValidForDataClient(const KRXDataClient*) override { return true; }
        bool shouldPlaybackSwitchToAnotherSource() override { return false; }
        void enqueueItemsActionAskUser(const pf::Value& items, int32_t action, bool askUser) override {
            queued.push_back(items.count());
            actions.push_back(action);
            EXPECT_TRUE(askUser);
        }
        std::vector<size_t> queued;
        std::vector<int32_t> actions;
    } queue;
    auto client = clientOnServer(kKRXDataClientTypeScript);
    auto screen = pushForClient(client);
    screen->plays = true;
    ui().settle();
    GXListView& list = *screen->mediaMenuView()->list();
    auto path = pf::IndexPath::make(0, 0);

    // No play queue installed: the row plays, the spinner shows, the list comes back after 0.5 s.
    screen->listDidPlayItemAtIndexPath(list, path.get());
    // Checked before the run loop turns: unlike the spinner for loading, this one shows without a
    // delay.
    EXPECT_NE(dynamic_cast<GXWaitPromptControl*>(screen->view()), nullptr);
    ui().runUntilIdle();
    EXPECT_EQ(screen->played, 1);
    // Just past the half second after which the list returns.
    ui().advance(0.6);
    EXPECT_EQ(screen->view(), screen->mediaMenuView());

    KRXPlayQueueInterface::setShared(&queue);
    screen->listDidPlayItemAtIndexPath(list, path.get());
    ui().settle();
    // Still 1 from the first part: with a queue installed the items went there and
    // playQueryComplete() was not called again.
    EXPECT_EQ(screen->played, 1);
    // The play query sets no filter, so it brings back all three items of the library.
    EXPECT_EQ(queue.queued, (std::vector<size_t>{3}));
    EXPECT_EQ(queue.actions, (std::vector<int32_t>{0}));
}
