// searchdemo [--view] [--height 1080] --words FILE --events EVENTS [--screenshot OUT.png]: pushes the
// keyboard-and-results search screen (or, with --view, the list-with-preview one) headless in a
// temporary box root, over a back end that finds the words of FILE (one a line) containing the
// typed text, and plays EVENTS on the manual clock: comma-separated, or one a line in a file of
// that name. Events: text:ab (typed on the keys), delete, done (the keyboard's done key),
// wait:SECONDS, and the remote's Up, Down, Left, Right, Select, Menu, PlayPause. Prints each
// search, completion and, at the end, the rows shown and where the focus is.
#include "app/common/DemoBundleRoot.h"
#include "app/common/DemoEvents.h"
#include "app/vimmera/UIHarness.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXMainThread.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXSearchAgent.h"
#include "ui/widgets/KRXSearchController.h"
#include "ui/widgets/KRXSearchView.h"
#include "ui/widgets/KRXSearchViewController.h"
#include "VimmeraBuildPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Searches a word list through one of two search screens and prints what the screen ends up
// showing. Typing changes the screen's editor; when the screen asks for a search, either an agent
// or a view controller answers in a block posted to the main thread, both with the same matching.
// The agent wraps the words in a provider that also makes its own rows, while the view controller
// copies them into a data source and reloads the list. Main builds one of the screens, plays the
// events in order, then reads rows, focus and text back from it.
std::vector<std::string> matching(const std::vector<std::string>& words, const std::string& text) {
    std::vector<std::string> found;
    // Both sides are lowercased, so "AN" finds "Banana". An empty text is found in every word and
    // returns the whole list; order and duplicates are kept.
    for (const auto& word : words)
        if (pf::lowercase(word).find(pf::lowercase(text)) != std::string::npos) found.push_back(word);
    return found;
}

// The found words as one list of rows.
class WordsProvider final : public pf::Object, public GXProvider, public GXControlFactory {
public:
    explicit WordsProvider(std::vector<std::string> words) : _words(std::move(words)) {}
    int32_t dataCount() const override { return int32_t(_words.size()); }
    // The range is checked before the cast to size_t, which would turn a negative index into a
    // huge one. Outside the range the answer is a null value.
    pf::Value dataAtIndex(int32_t index) const override { return index >= 0 && index < dataCount() ? pf::Value(_words[size_t(index)]) : pf::Value(); }
    // The word itself is the hash, so a word has the same hash in the results of different
    // searches, and duplicates in the list share one.
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override { return dataAtIndex(index).stringValue(); }
    // The provider is its own factory. The method is const but the reference it returns is not,
    // hence the const_cast.
    pf::IRef<GXControlFactory> controlFactory() const override { return pf::IRef<GXControlFactory>(const_cast<WordsProvider*>(this)); }
    std::optional<std::string> identifier() const override { return "words"; }
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl*, GXControl*) override {
        auto row = GXMenuItem::control();
        row->setText(datum.stringValue());
        return row;
    }

private:
    std::vector<std::string> _words;
};

// Answers on the main thread's next turn, as a back end that finished elsewhere would.
class WordsAgent final : public KRXSearchAgent {
public:
    explicit WordsAgent(std::vector<std::string> words) : _words(std::move(words)) {}
    void searchIgnoringCache(const std::string& term, bool) override {
        std::printf("search: %s\n", term.c_str());
        // The block holds the agent only weakly: if the agent is gone by the time the block runs,
        // the search is dropped without a completion line.
        pf::Weak<WordsAgent> weakThis(this);
        KRXPerformBlockOnMainThread([weakThis, term] {
            auto self = weakThis.strongRef();
            if (!self) return;
            auto found = matching(self->_words, term);
            std::printf("completion: %s (%zu)\n", term.c_str(), found.size());
            // The words are moved into the provider, so their number has to be printed before this
            // call. The term goes back with the results to say which search they answer.
            self->postSearchComplete(term, {pf::IRef<GXProvider>(pf::make<WordsProvider>(std::move(found)))});
        });
    }
    std::string searchKindName() const override { return "searchdemo"; }

private:
    std::vector<std::string> _words;
};

// Serves the same rows whatever section is asked for. Whoever changes the rows must reload the
// list afterwards, or it would go on with the old count.
class WordRows final : public pf::Object, public GXListViewDataSource {
public:
    std::vector<std::string> rows;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return int32_t(rows.size()); }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) override {
        auto row = GXMenuItem::control();
        // The row number is not checked here; it must lie below the count reported for the
        // section.
        row->setText(rows[size_t(path.row())]);
        return pf::Ref<GXControl>(row);
    }
};

class WordsSearchViewController final : public KRXSearchViewController {
public:
    explicit WordsSearchViewController(std::vector<std::string> words) : _words(std::move(words)) {
        _rows = pf::make<WordRows>();
        // The list gets only a weak reference to the data source; the member _rows is what keeps
        // it alive.
        searchView()->list()->setDataSource(pf::IWeak<GXListViewDataSource>(_rows));
    }
    const std::vector<std::string>& rows() const { return _rows->rows; }

protected:
    bool _search(const std::string& text) override {
        std::printf("search: %s\n", text.c_str());
        // As in the agent, a weak reference lets the controller go away while a search is still
        // queued.
        pf::Weak<WordsSearchViewController> weakThis(this);
        KRXPerformBlockOnMainThread([weakThis, text] {
            auto self = weakThis.strongRef();
            if (!self) return;
            pf::Value found = pf::Value::array();
            for (const auto& word : matching(self->_words, text)) found.append(word);
            std::printf("completion: %s (%zu)\n", text.c_str(), found.count());
            // Hands the results to the base class together with their text, instead of filling the
            // rows directly; the rows change in the _updateSearchResultsSearchString override.
            self->_setResultsForSearch(found, text);
        });
        return true;
    }
    // A block already queued is not withdrawn, so each search still prints its completion and
    // delivers its results, even after a newer one has started.
    void _cancelPreviousSearch() override {}
    void _updateSearchResultsSearchString(const pf::Value& results, const std::string&) override {
        // The rows are replaced completely before the reload, so the list never counts a mixture
        // of old and new results.
        _rows->rows.clear();
        for (const auto& word : results.arrayValue()) _rows->rows.push_back(word.stringValue());
        searchView()->list()->reload();
    }

private:
    // Private, so the controller cannot live on the stack or be deleted directly; its references
    // decide when it ends.
    ~WordsSearchViewController() override = default;
    std::vector<std::string> _words;
    pf::Ref<WordRows> _rows;
};

// Plays one event; false for one it does not know.
bool play(vimmera::UIHarness& harness, GXTextEntryControl& editor, const std::string& event) {
    // rfind with position 0 tests only for the prefix, and substr(5) cuts off "text:". For
    // "text:ab" the editor gets two append actions, "a" and then "b"; a letter with its combining
    // mark goes in as one.
    if (event.rfind("text:", 0) == 0) {
        for (const std::string& character : pf::composedCharacterSequences(event.substr(5)))
            editor._inputActionAppendText(pf::Value::dictionary({{kGXAppendTextParameterKey, character}}));
    } else if (event == "delete") {
        editor._inputActionDeleteText(pf::Value::dictionary());
    } else if (event == "done") {
        editor.completeTextEntry();
    } else if (!playCommonDemoEvent(harness, event)) {
        return false;
    }
    // Lets the harness go idle after each known event, so the next one meets the screen as this
    // one left it.
    harness.runUntilIdle();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool view = false;
    int height = 720;
    std::string wordsFile, events, screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches none of the branches that need one and
        // ends in the usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--view") view = true;
        else if (arg == "--height" && hasValue) height = std::atoi(argv[++i]);
        else if (arg == "--words" && hasValue) wordsFile = argv[++i];
        else if (arg == "--events" && hasValue) events = argv[++i];
        else if (arg == "--screenshot" && hasValue) screenshot = argv[++i];
        else {
            std::fprintf(stderr, "usage: searchdemo [--view] [--height 1080] --words FILE --events EVENTS [--screenshot OUT.png]\n");
            return 2;
        }
    }
    const std::vector<std::string> words = demoLinesOf(wordsFile);
    if (words.empty()) {
        std::fprintf(stderr, "searchdemo: no words in \"%s\"\n", wordsFile.c_str());
        return 2;
    }

    DemoBundleRoot root("searchdemo", VIMMERA_BUILT_RESOURCES);
    if (!root.made()) return 2;
    int status = 0;
    {
        // The inner block destroys the harness before the temporary root it was set up with. The
        // controllers are declared after the harness, so main's references to them are released
        // before it goes.
        vimmera::UIHarness harness(root.options(height));

        // Exactly one of these two gets set, and the test of search further down tells which
        // screen is running. The editor pointer is borrowed from that controller, so the reference
        // must be kept as long as the editor is used.
        pf::Ref<KRXSearchController> search;
        pf::Ref<WordsSearchViewController> searchView;
        GXTextEntryControl* editor = nullptr;
        if (view) {
            searchView = pf::make<WordsSearchViewController>(words);
            editor = searchView->searchView()->editor();
            harness.pushController(searchView);
        } else {
            search = KRXSearchController::initWithSearchAgent(pf::make<WordsAgent>(words));
            editor = search->editor();
            harness.pushController(search);
        }
        harness.settle();

        for (const std::string& event : demoEventsOf(events)) {
            // An unknown event makes the exit status 1 but does not stop the run; the events after
            // it are still played and the final state is printed.
            if (!play(harness, *editor, event)) {
                std::fprintf(stderr, "searchdemo: unknown event \"%s\"\n", event.c_str());
                status = 1;
            }
        }
        harness.settle();

        if (search) {
            // Joins the list's providers into one run of indexes, so the rows print in order
            // across provider borders.
            auto group = GXProviderGroup::groupWithProviders(search->list()->providers());
            for (int32_t i = 0; i < group->dataCount(); ++i) {
                pf::Value datum = group->dataForGroupIndex(i);
                // The words arrive as strings; any other datum is printed as the localized
                // "RecentSearchesTitle".
                std::printf("row: %s\n", datum.isString() ? datum.stringValue().c_str() : GXLocalizedString("RecentSearchesTitle").c_str());
            }
            // Only the list is tested for; focus on anything else is reported as the editor.
            std::printf("focus: %s\n", search->focusedControl() == search->list() ? "list" : "editor");
        } else {
            for (const auto& row : searchView->rows()) std::printf("row: %s\n", row.c_str());
            std::printf("focus: %s\n", searchView->searchView()->focusedSearchViewControl() == KRXSearchView::kListControl ? "list" : "editor");
        }
        std::printf("text: %s\n", editor->textField()->stringValue().c_str());
        if (!screenshot.empty()) {
            std::string message;
            if (!harness.writeScreenshot(screenshot, &message)) std::fprintf(stderr, "searchdemo: %s\n", message.c_str());
            else std::printf("png: %s\n", screenshot.c_str());
        }
    }
    return status;
}
