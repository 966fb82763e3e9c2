// signindemo in a process of its own against the stand-in store, as a developer runs it: its
// output is read line by line, and once it waits for a question the store asks one through its
// "/notify", which the demo's events answer.
#include "VimmeraBuildPaths.h"

#ifdef VIMMERA_SIGNINDEMO

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/store/KRXUserNotificationCenter.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "tests/support/fakestore/FakeStore.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace {

// A status of -1 stands for a run that did not start or did not exit by itself, which no expected
// exit code matches.
struct DemoRun {
    std::string output;
    int status = -1;
};

// Runs signindemo with the arguments, standard error with its output, and hands each line to
// `line` as it comes.
DemoRun runDemo(const std::string& arguments, const std::function<void(const std::string&)>& line = {}) {
    DemoRun run;
    // The command goes through the shell, which splits the arguments at spaces and lets 2>&1 send
    // errors into the same pipe.
    FILE* pipe = popen((std::string(VIMMERA_SIGNINDEMO) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[1024];
    // fgets stops after a newline and keeps it, so callbacks compare against text that ends in
    // "\n". A line longer than 1023 characters would come in pieces. The callback runs on this
    // thread between two reads while the demo carries on.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        run.output += buffer;
        if (line) line(buffer);
    }
    const int status = pclose(pipe);
    // The exit code has meaning only after a normal exit. A demo ended by a signal gives -1 and so
    // cannot pass for one of the expected codes.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool has(const DemoRun& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

class SignInDemoTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no demo is started
    // against a store that is not running.
    void SetUp() override { ASSERT_TRUE(store.isRunning()); }

    // Decodes the body of each sign-in request as a property list, so a test sees what reached the
    // store and not what the demo says it sent.
    std::vector<std::string> passwordsSent() const {
        std::vector<std::string> passwords;
        for (const auto& request : store.requestsTo("/authenticate"))
            passwords.push_back(
                pf::propertyListWithData(pf::Bytes(request.body.begin(), request.body.end()))["password"].stringValue());
        return passwords;
    }

    vtest::FakeStore store;
};

// The demo signs in and then waits for a question. The callback sees that line and has the store
// send one, and the demo's last Select answers it. The reply comes back through the store into
// `heard`, while this thread goes on reading the demo's output.
TEST_F(SignInDemoTest, TheStoreSignInEndsCompleteAndTheStoresQuestionIsAnswered) {
    std::string socket;
    std::shared_future<pf::Value> heard;
    DemoRun run = runDemo("--type lumora --store " + store.folder() +
                              " --events text:alice,Select,text:secret,Select,Select,question,Select",
                          [&](const std::string& line) {
                              // The prefix is 11 characters long, and the 12 also takes off the
                              // newline. For "questions: /tmp/q\n", 18 characters, this takes 6
                              // from position 11 and gives "/tmp/q".
                              if (line.rfind("questions: ", 0) == 0) socket = line.substr(11, line.size() - 12);
                              // The question is held back until the demo says it is waiting. By
                              // then the line with the socket has been read, which the script
                              // below needs.
                              if (line != "waiting for a question\n") return;
                              store.setScript(pf::Value::dictionary(
                                  {{"notifySocket", socket},
                                   {"notification", pf::Value::dictionary({{"type", 0}, {"token", 1},
                                                                           {"header", "Sign in to buy?"},
                                                                           {"alternateButton", "Buy"},
                                                                           {"defaultButton", "Cancel"}})}}));
                              // The promise is shared with the response block because this
                              // callback returns before the reply is there; as a plain local it
                              // would be destroyed by then.
                              auto answer = std::make_shared<std::promise<pf::Value>>();
                              heard = answer->get_future().share();
                              auto properties = pf::make<QVMutableURLRequestProperties>(
                                  pf::URL::URLWithString(store.url("/notify")));
                              // Started without waiting for the reply. A wait here would stop the
                              // reading of the pipe while the demo is still to answer.
                              pf::make<QVURLConnectionRequest>(properties)->startWithPropertyListResponseBlock(
                                  [answer](pf::Value plist, pf::Ref<pf::Error> error) {
                                      // An error also fulfils the promise, with an empty value, so
                                      // heard.get() returns and the checks on the answer fail
                                      // instead of the test hanging.
                                      answer->set_value(error ? pf::Value() : plist["reply"]);
                                  });
                          });
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(has(run, "notification: GXAccountAuthenticationSucceededNotification\n")) << run.output;
    EXPECT_TRUE(has(run, "state: complete\nactive store account: yes\n")) << run.output;
    EXPECT_EQ(passwordsSent(), std::vector<std::string>{"secret"});
    // The password is among the demo's arguments and goes to the store, but must not appear in
    // anything it prints.
    EXPECT_FALSE(has(run, "secret"));
    EXPECT_TRUE(has(run, "question: Sign in to buy?\n")) << run.output;
    // If the waiting line never came, `heard` is still a default-made future, and calling get() on
    // that is undefined. The assertion ends the test first.
    ASSERT_TRUE(heard.valid()) << run.output;
    // Answered before the demo ended; the request's own time-out bounds a lost one.
    pf::Value answer = heard.get();
    EXPECT_EQ(answer["token"].intValue(), 1);
    // The default of -1 tells a reply without a button from the expected 0, which a default of 0
    // would hide.
    EXPECT_EQ(answer["button"].intValue(-1), 0);
}

// Covers the exit codes besides 0: 1 when the events run out with a dialog still up, 2 when no
// store folder is given or the folder does not exist.
TEST_F(SignInDemoTest, EventsThatEndWithADialogUpFailInsteadOfHanging) {
    // The last Select sends the password; nothing answers the offer to remember it.
    DemoRun run = runDemo("--type lumora --store " + store.folder() + " --events text:alice,Select,text:secret,Select");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(has(run, "the events ended with a dialog up")) << run.output;
    EXPECT_EQ(runDemo("--type lumora").status, 2);
    EXPECT_EQ(runDemo("--type lumora --store " + store.folder() + "/none").status, 2);
}

// Exit code 0 goes with a failed sign-in here: the events ran through to the end, and the failure
// is read from the printed notification. The store's empty request list shows that the password
// stayed in the demo.
TEST_F(SignInDemoTest, WithoutTheLanshareManagerTheLanshareSignInFailsAndSendsNothing) {
    // The name and the password, and the failure's dialog acknowledged.
    DemoRun run =
        runDemo("--type lanshare --store " + store.folder() + " --events text:alice,Select,text:secret,Select,Select");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(has(run, "notification: GXAccountAuthenticationFailedNotification\n")) << run.output;
    EXPECT_TRUE(has(run, "active store account: no\n")) << run.output;
    EXPECT_TRUE(passwordsSent().empty());
}

// Uses its own fake cloud and not the fixture, as no store is involved. The run needs no events,
// and what it keeps is read from its closing lines: the token is stored, the password is not.
TEST(KRXParvelSignInDemoTest, TheCloudAccountSignsInAgainstTheStandInAndKeepsOnlyTheToken) {
    vtest::FakeCloud cloud(pf::Value::dictionary(
        {{"account", pf::Value::dictionary({{"username", "ada@example.com"}, {"password", "pw"}, {"personID", "P1"}})}}));
    ASSERT_TRUE(cloud.isRunning());
    DemoRun run = runDemo("--type halvern --cloud " + cloud.url(""));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(has(run, "notification: GXAccountAuthenticationSucceededNotification\n")) << run.output;
    EXPECT_TRUE(has(run, "cloud account signed in: yes\ntoken stored: yes\npassword stored: no\n")) << run.output;
    // The demo may say that a token is stored but must not print the token itself.
    EXPECT_FALSE(has(run, "T-P1")) << run.output;
    EXPECT_EQ(cloud.requestsEndingWith("/account/register").size(), 1u);
    // Only https or the loopback stand-in may take the password.
    EXPECT_EQ(runDemo("--type halvern --cloud http://example.test").status, 2);
    // Without an address the demo ends with the same code, so it does not fall back on a default
    // service.
    EXPECT_EQ(runDemo("--type halvern").status, 2);
}

}  // namespace

#endif
