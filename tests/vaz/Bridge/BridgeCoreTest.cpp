/*
 * Drives a launched application through its bridge, from query strings to replies and events. The
 * fixture's send passes a request to the object tree and returns the reply to the caller, while
 * changes and events go out as JSON to the attached connections. Tests therefore attach first,
 * clear the texts of the initial sync and then look at what one request adds. The quit tests also
 * depend on a background thread and wait for it by polling, and the last test builds a small
 * object tree without an application.
 */
#include "vaz/app/zud/DzObject.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include "tests/vaz/support/BridgeFixture.h"
#include "tests/vaz/support/ToolVerdict.h"
#include "tests/vaz/support/ManualTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using duzuraz::zud::DzObject;
using duzuraz::zud::Response;
using duzuraz::zud::ZUD;

namespace {

class BridgeCore : public vaztest::BridgeFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests may count on a launched
    // application.
    void SetUp() override { ASSERT_TRUE(launch()); }

    // Every text must be JSON that jq reads.
    void expectJson(const std::vector<std::string>& texts) {
        // Joined by newlines into one input, because jq reads a sequence of values and one run can
        // then check them together.
        std::string all;
        for (const std::string& text : texts) all += text + "\n";
        EXPECT_TRUE(vaztest::jqAccepts(all)) << all;
    }
};

}  // namespace

TEST_F(BridgeCore, FindsObjectsByFullPathsAndPropertiesByExactName) {
    DzObject* root = zud()->root();
    DzObject* vizo = root->findObject("vizo");
    ASSERT_TRUE(vizo);
    EXPECT_EQ(vizo->path(), "vizo");
    DzObject* device = root->findObject("vizo.device");
    ASSERT_TRUE(device);
    // Paths start at the root of the tree, not at the object that is asked, so the device finds
    // its sibling by full path.
    EXPECT_EQ(device->findObject("vizo.system")->path(), "vizo.system") << "found from any object";
    // Near misses: a bare child name, a trailing dot, a name with a letter too many and a path
    // that goes on below an object without such a child.
    for (const char* missing : {"", "media", "vizo.", "device", "vizo.mediaX", "vizo.device.x"})
        EXPECT_EQ(root->findObject(missing), nullptr) << missing;

    // Name and index have to lead back to each other for each property of the object.
    for (int i = 0; i < device->propertyCount(); ++i) EXPECT_EQ(device->propertyIndex(device->propertyName(i)), i);
    // These differ from likely names by case, a cut or an extra letter, which a prefix match or a
    // comparison without case would let through.
    for (const char* missing : {"ESNP", "", "ESNPrefiz", "capabilityX", "Capability", "zzz"})
        EXPECT_EQ(device->propertyIndex(missing), -1) << missing;

    std::vector<std::string> order;
    for (int i = 0; i < vizo->childCount(); ++i) order.push_back(vizo->child(i)->name());
    EXPECT_EQ(order, (std::vector<std::string>{"system", "device", "registration", "media", "log", "storage"}));
}

TEST_F(BridgeCore, ServesRequestsAndLogsWhatItRefuses) {
    attach();
    // Attaching has already written the whole tree, so the texts are dropped to make the later
    // emptiness check meaningful.
    connection.clear();
    struct Case {
        const char* query;
        ZUD::TransactionType type;
        const char* log;  // "" when nothing is logged
    };
    // The refusals fall at successive stages: no object given, object unknown, property unknown,
    // property not settable, method unknown. Method names are matched with case, so Sync is
    // refused although sync exists.
    const Case cases[] = {
        {"object=vizo.device&property=ESN", ZUD::GetProperty, ""},
        {"object=vizo.nothing&property=x", ZUD::Error, "protocol error, no object called vizo.nothing"},
        {"method=x", ZUD::Error, "Invalid request"},
        {"object=&method=x", ZUD::Error, "protocol error, no object value in request"},
        {"object=device&property=ESN", ZUD::Error, "protocol error, no object called device"},
        {"object=vizo.device&property=bogus", ZUD::Error, "protocol error, invalid property bogus for object device"},
        {"object=vizo.device&property=ESN&value=1", ZUD::Error,
         "protocol error, Can't set property ESN(0) for object device to 1 (\"1\")"},
        {"object=vizo.device&method=Sync", ZUD::Error, "device has no method called Sync"},
    };
    for (const Case& c : cases) {
        const Response response = send(c.query);
        EXPECT_EQ(response.type(), c.type) << c.query;
        if (*c.log) {
            EXPECT_TRUE(logged(c.log)) << c.query;
        }
    }
    EXPECT_EQ(send("object=vizo.device&property=ESN").value().string(), host.host->esnText);
    EXPECT_TRUE(connection.texts().empty()) << "reads and refusals reach no connection";

    // Unlike a read, a successful set is also announced to the connections, with the object,
    // property and new value.
    const Response set = send("object=vizo.device&property=UIVersion&value=2.0");
    EXPECT_EQ(set.type(), ZUD::SetProperty);
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{
                                      "{\"object\":\"vizo.device\",\"property\":\"UIVersion\",\"type\":\"SetProperty\",\"value\":\"2.0\"}"}));
    EXPECT_EQ(send("object=vizo.device&property=UIVersion").value().string(), "2.0");
}

TEST_F(BridgeCore, AttachingSyncsTheTreeToTheNewConnectionAlone) {
    attach();
    const std::vector<std::string> texts = connection.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "{\"name\":\"ObjectSyncComplete\",\"type\":\"Event\"}");
    std::vector<std::string> objects;
    // The bound i + 1 leaves out the last text, which is the end marker and names no object.
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        EXPECT_EQ(texts[i].rfind("{\"object\":\"", 0), 0u) << texts[i];
        EXPECT_NE(texts[i].find(",\"sync\":true,\"type\":\"PropertyUpdate\"}"), std::string::npos) << texts[i];
        // The opening {"object":" is 11 characters long, so the name runs from there to the next
        // quote. For vizo.log that quote is at 19, giving 19 - 11 = 8 characters.
        objects.push_back(texts[i].substr(11, texts[i].find('"', 11) - 11));
    }
    EXPECT_EQ(objects, (std::vector<std::string>{"vizo", "vizo.system", "vizo.device", "vizo.registration",
                                                 "vizo.media", "vizo.log", "vizo.storage"}));
    expectJson(texts);

    const size_t facadeTexts = host.host->writtenResponses().size();
    // The mask limits this connection to the device object, both for the sync and for later
    // events.
    vaztest::RecordingConnection second(DzObject::Device);
    zud()->addEventConnection(&second);
    EXPECT_EQ(connection.texts().size(), texts.size()) << "the first connection writes none of the second sync: " << connection.texts().back();
    EXPECT_EQ(host.host->writtenResponses().size(), facadeTexts);
    ASSERT_FALSE(second.texts().empty());
    EXPECT_EQ(second.texts().size(), 2u) << "a device mask syncs the device alone, then the end marker";

    second.clear();
    connection.clear();
    (void)send("object=vizo.device&method=sendKey&key=OK");
    (void)send("object=vizo&method=notify&prefix=storage&type=x");
    // The key press belongs to the device and arrives, while the storage notification is filtered
    // out; the first connection gets both.
    EXPECT_EQ(second.texts(), (std::vector<std::string>{
                                  "{\"data\":\"key.OK\",\"name\":\"keypress\",\"object\":\"vizo.device\",\"type\":\"Event\"}"}));
    EXPECT_EQ(connection.texts().size(), 2u);
    // The connection is a local variable whose address the bridge was given, so it has to be taken
    // out before the test returns.
    zud()->removeEventConnection(&second);
}

TEST_F(BridgeCore, AConnectionWhoseWriteFailsIsDropped) {
    // The second argument makes its writes fail, so the sync on being added already gets it
    // dropped.
    vaztest::RecordingConnection failing(0, false);
    zud()->addEventConnection(&failing);
    EXPECT_EQ(failing.detachedCount, 1);
    // The count is taken after the drop, and the key event must not raise it. The healthy
    // connection receiving key.LEFT shows that the event really went out.
    const size_t written = failing.texts().size();
    attach();
    (void)send("object=vizo.device&method=sendKey&key=LEFT");
    EXPECT_EQ(failing.texts().size(), written);
    EXPECT_TRUE(connection.waitFor("key.LEFT"));
}

TEST_F(BridgeCore, DescribeListsTheTreeInOrder) {
    attach();
    connection.clear();
    const Response described = send("object=vizo&method=describe");
    ASSERT_EQ(described.type(), ZUD::Method);
    const auto& objects = described.value().array();
    std::vector<std::string> names;
    for (const auto& object : objects) names.push_back(object.map().at("name").string());
    EXPECT_EQ(names, (std::vector<std::string>{"vizo", "vizo.system", "vizo.device", "vizo.registration", "vizo.media",
                                               "vizo.log", "vizo.storage"}));
    std::vector<std::string> methods;
    for (const auto& method : objects[0].map().at("methods").array()) methods.push_back(method.map().at("name").string());
    EXPECT_EQ(methods, (std::vector<std::string>{"getConfigList", "setConfigData", "quit", "sync", "propertyUpdate", "describe"}));
    // Index 1 is setConfigData according to the order checked just above.
    const auto& setConfigData = objects[0].map().at("methods").array()[1].map();
    EXPECT_EQ(setConfigData.at("arguments").toString(),
              "[{\"description\":\"\",\"name\":\"name\",\"required\":true},{\"description\":\"\",\"name\":\"data\",\"required\":true}]");
    EXPECT_TRUE(connection.texts().empty()) << "the reply goes to the caller only";
    expectJson({described.value().toString()});
}

TEST_F(BridgeCore, NotifyRaisesAnEventOnTheNamedObject) {
    attach();
    connection.clear();
    (void)send("object=vizo&method=notify&prefix=device&type=x");
    (void)send("object=vizo&method=notify&prefix=vizo&type=y&parameters=%7B%22a%22%3A%5B1%2C2.5%2C%22x%22%2Cnull%5D%7D");
    (void)send("object=vizo&method=notify&prefix=log&type=z&parameters=not%20json");
    // The three forms of the parameters: left out, the key is missing from the event; valid JSON
    // is embedded as a value, not as quoted text; text that does not parse becomes null, and the
    // event is still sent.
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{
        "{\"data\":{\"type\":\"x\"},\"name\":\"notify\",\"object\":\"vizo.device\",\"type\":\"Event\"}",
        "{\"data\":{\"parameters\":{\"a\":[1,2.5,\"x\",null]},\"type\":\"y\"},\"name\":\"notify\",\"object\":\"vizo\",\"type\":\"Event\"}",
        "{\"data\":{\"parameters\":null,\"type\":\"z\"},\"name\":\"notify\",\"object\":\"vizo.log\",\"type\":\"Event\"}",
    }));
    connection.clear();
    EXPECT_EQ(send("object=vizo&method=notify&prefix=media&type=x").type(), ZUD::Method);
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{
        "{\"data\":{\"type\":\"x\"},\"name\":\"notify\",\"object\":\"vizo.media\",\"type\":\"Event\"}"}));
    connection.clear();
    // An unknown name is an error for the caller and raises no event.
    EXPECT_TRUE(send("object=vizo&method=notify&prefix=player&type=x").isError());
    EXPECT_TRUE(logged("notify: no object called player"));
    EXPECT_TRUE(connection.texts().empty());
}

TEST_F(BridgeCore, PropertyUpdateAnnouncesTheNamedPropertiesOnly) {
    attach();
    connection.clear();
    (void)send("object=vizo.system&method=propertyUpdate&properties=userAgentSuffix%7Cbogus");
    // The names are separated by |, sent as %7C. The unknown one is logged and skipped without
    // holding back the valid one.
    EXPECT_TRUE(logged("Invalid property 'bogus' in system.propertyUpdate(userAgentSuffix|bogus)"));
    ASSERT_EQ(connection.texts().size(), 1u);
    // Tests for a prefix, because the rest of the user agent text depends on the device.
    EXPECT_EQ(connection.texts()[0].rfind("{\"object\":\"vizo.system\",\"properties\":{\"userAgentSuffix\":\"Duzuraz/3.1sm (DEVTYPE=", 0), 0u)
        << connection.texts()[0];

    connection.clear();
    // An empty list is an error, whereas a list with nothing but unknown names still gets a normal
    // reply.
    EXPECT_TRUE(send("object=vizo.system&method=propertyUpdate&properties=").isError());
    EXPECT_TRUE(logged("No properties in system.propertyUpdate(...)"));
    const Response onlyBogus = send("object=vizo.system&method=propertyUpdate&properties=bogus");
    EXPECT_EQ(onlyBogus.type(), ZUD::Method) << "still replied";
    EXPECT_TRUE(connection.texts().empty()) << "nothing valid, nothing announced";

    (void)send("object=vizo.system&method=sync");
    ASSERT_EQ(connection.texts().size(), 1u);
    const Response sync = send("object=vizo.system&method=describe");
    (void)sync;
    EXPECT_EQ(zud()->root()->findObject("vizo.system")->syncProperties().size(), 5u);

    // A property that cannot be read is logged, and the update still goes out, empty.
    static const DzObject::PropertyInfo kUnreadable[] = {{"broken", DzObject::Readable}, {nullptr, 0}};
    // Constructing the object with vizo as parent is enough to make it reachable by path. The
    // unique_ptr destroys it when the test body ends, before the tree is taken down, because a
    // parent deletes the children it still has.
    std::unique_ptr<DzObject> unreadable(
        new DzObject(DzObject::Storage, "unreadable", zud()->root()->findObject("vizo"), kUnreadable, nullptr));
    connection.clear();
    EXPECT_EQ(send("object=vizo.unreadable&method=propertyUpdate&properties=broken").type(), ZUD::Method);
    EXPECT_TRUE(logged("Can't read property broken from unreadable"));
    // The name is known here, so the update goes out with an empty map, unlike the list of unknown
    // names above, which announced nothing.
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{
        "{\"object\":\"vizo.unreadable\",\"properties\":{},\"sync\":false,\"type\":\"PropertyUpdate\"}"}));
}

TEST_F(BridgeCore, QuitAnnouncesItselfAndStopsOnDetach) {
    attach();
    connection.clear();
    EXPECT_EQ(send("object=vizo&method=quit").type(), ZUD::Method);
    // Quitting starts with an event that gives the connections time to leave, and the stop itself
    // follows later on another thread.
    EXPECT_TRUE(connection.waitFor("aboutToQuit"));
    EXPECT_EQ(connection.texts(), (std::vector<std::string>{"{\"name\":\"aboutToQuit\",\"object\":\"vizo.system\",\"type\":\"Event\"}"}));
    (void)send("object=vizo&method=quit");
    EXPECT_EQ(connection.texts().size(), 1u) << "a second quit sends nothing";
    EXPECT_TRUE(application->isLaunched()) << "the facade's connection also took the event";
    // The facade's connection is the host's; detaching both brings the stop forward.
    duzuraz::zud::ZUDVelorn::instance().cleanup();
    detach();
    // Polls for the stop at one millisecond a turn, so a stop that does not come fails the check
    // after about 20 seconds instead of hanging the test.
    for (int i = 0; i < 20000 && application->isLaunched(); ++i) usleep(1000);
    EXPECT_FALSE(application->isLaunched());
    // The bridge still answers once the application has stopped, with an error reply.
    EXPECT_TRUE(send("object=vizo.device&property=ESN").isError()) << "a request after the stop";
}

TEST_F(BridgeCore, QuitStopsTenSecondsAfterTheEventWhenNobodyDetaches) {
    attach();
    vaztest::ManualTime clock(pf::Date::now());
    // Counted before the quit, so that one waiter more shows the quit thread has begun its wait.
    // If the clock moved before that, the ten seconds would start from the later time and the stop
    // would not come when expected.
    const int waiting = clock.waiters();
    (void)send("object=vizo&method=quit");
    ASSERT_TRUE(connection.waitFor("aboutToQuit"));
    // The quit thread waits on the box clock.
    for (int i = 0; i < 20000 && clock.waiters() <= waiting; ++i) usleep(1000);
    // 9000 ms is short of the limit and the application has to be running still; the next 1000 ms
    // reach the full ten seconds.
    clock.advance(9000);
    EXPECT_TRUE(application->isLaunched());
    clock.advance(1000);
    for (int i = 0; i < 20000 && application->isLaunched(); ++i) usleep(1000);
    EXPECT_FALSE(application->isLaunched());
}

TEST_F(BridgeCore, VizoKeepsServiceParametersAndListsServiceFiles) {
    attach();
    connection.clear();
    // The data decodes to a=1&b&a=3. The later a replaces the earlier one, and b without an equals
    // sign is kept with an empty value.
    ASSERT_EQ(send("object=vizo&method=setConfigData&name=streaming&data=a%3D1%26b%26a%3D3").type(), ZUD::Method);
    const auto parameters = duzuraz::config::SystemDataRegistry::instance().get()->serviceParameters("streaming");
    EXPECT_EQ(parameters, (std::map<std::string, std::string>{{"a", "3"}, {"b", ""}}));
    duzuraz::config::SystemDataRegistry::instance().get()->addServiceFile("streaming");
    (void)send("object=vizo&method=getConfigList");
    ASSERT_EQ(connection.texts().size(), 1u);
    EXPECT_NE(connection.texts()[0].find("\"name\":\"config\",\"object\":\"vizo\""), std::string::npos) << connection.texts()[0];
    EXPECT_NE(connection.texts()[0].find("\"streaming\""), std::string::npos) << connection.texts()[0];
    EXPECT_FALSE(send("object=vizo&property=debug").value().boolean());
    EXPECT_EQ(send("object=vizo&property=bootUrl").value().string(), duzuraz::zud::ZUDConfiguration::kLocalControlBootUrl);
    // The property can be read, as above, but a request to set it is refused.
    EXPECT_TRUE(send("object=vizo&property=debug&value=true").isError());
}

namespace {

// Notes, as it goes, which of its parent's children are still there: the ones it may use (the
// registration object's job thread, which its destructor waits for, updates the device object).
class NotingChild : public DzObject {
public:
    NotingChild(const std::string& name, DzObject* parent, std::vector<std::string>& ended)
        : DzObject(DzObject::Device, name, parent, nullptr, nullptr), mEnded(ended) {}
    // Runs before the base destructor, so the object still has its name and parent and is itself
    // still in the parent's list. That is why each note ends with the object's own name.
    ~NotingChild() override {
        std::string there = name() + ":";
        for (int i = 0; i < parent()->childCount(); ++i) there += " " + parent()->child(i)->name();
        mEnded.push_back(there);
    }

private:
    std::vector<std::string>& mEnded;
};

}  // namespace

// The tree makes an object after those it uses; each outlives the ones made after it.
TEST(BridgeTree, ChildrenGoInTheReverseOfTheirMaking) {
    std::vector<std::string> ended;
    auto* vizo = new DzObject(DzObject::Vizo, "vizo", nullptr, nullptr, nullptr);
    // The parent takes ownership on construction, so the pointers are dropped here and deleting
    // vizo ends the children.
    for (const char* name : {"system", "device", "registration"}) (void)new NotingChild(name, vizo, ended);
    delete vizo;
    // The last child made goes first: registration still sees all three, device sees two and
    // system just itself.
    EXPECT_EQ(ended, (std::vector<std::string>{"registration: system device registration", "device: system device",
                                               "system: system"}));
}
