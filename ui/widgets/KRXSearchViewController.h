#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/textentry/GXTextField.h"
#include "ui/widgets/KRXSearchViewDelegate.h"

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>

class KRXSearchView;
namespace pf {
class Timer;
}

// The search screen on the list-with-preview view. Subclasses run the search and show its
// results; this base starts a search 0.1 s after the text last changed, answers the last six
// texts from its cache, puts the last answered text back when the user enters the results, and
// moves the focus into them once the user has finished typing. Main thread only.
class KRXSearchViewController : public GXViewController, public KRXSearchViewDelegate, public GXTextFieldDelegate {
public:
    static constexpr double kDelayedLoadInterval = 0.1;
    static constexpr size_t kResultsCacheLimit = 6;

    explicit KRXSearchViewController(bool previewEnabled = false);

    KRXSearchView* searchView() const { return _searchView.get(); }
    // Puts the text into the field and searches for it.
    void searchWithString(const std::string& text);
    const std::optional<std::string>& latestSearchString() const { return _latestSearchString; }
    const std::optional<std::string>& latestSearchStringWithResults() const { return _latestSearchStringWithResults; }
    bool hasDelayedLoad() const { return bool(_delayedLoadTimer); }

    void wasPushed() override;
    void searchViewFocusDidChangeToControl(KRXSearchView& view, int32_t control) override;
    void textDidChange(GXTextFieldControl& field) override;
    void textDidEndEditing(GXTextFieldControl& field) override;

protected:
    ~KRXSearchViewController() override;

    // Starts a search; false when no results will come. Results arrive through _setResultsForSearch.
    virtual bool _search(const std::string& text) = 0;
    virtual void _cancelPreviousSearch() = 0;
    virtual void _updateSearchResultsSearchString(const pf::Value& results, const std::string& text) = 0;
    // True makes the empty text a search of its own, sent when the screen is pushed.
    virtual bool _searchesEmptyString() { return false; }

    // Subclasses call it on the main thread when results for the text arrive; null results
    // forget the text's cached ones.
    void _setResultsForSearch(const pf::Value& results, const std::string& text);

private:
    void _startSearchWithSearchString(const std::string& text);
    void _handleDelayedLoad();
    void _updateLatestSearchStringWithResults(const pf::Value& results);
    void _restoreLatestSearchStringWithResults();
    void _resetLatestSearchString();
    void cancelDelayedLoad();
    std::string editorText() const;

    // Results by text; when full, the text stored longest ago gives way.
    class ResultsCache {
    public:
        explicit ResultsCache(size_t countLimit) : _countLimit(countLimit) {}
        pf::Value objectForKey(const std::string& text) const;
        void setObjectForKey(const pf::Value& results, const std::string& text);
        void removeObjectForKey(const std::string& text);

    private:
        size_t _countLimit;
        std::map<std::string, pf::Value, std::less<>> _entries;
        std::deque<std::string> _stored;
    };

    pf::Ref<KRXSearchView> _searchView;
    pf::Ref<pf::Timer> _delayedLoadTimer;
    ResultsCache _resultsCache{kResultsCacheLimit};
    std::optional<std::string> _latestSearchString;
    bool _textDidEndEditing = false;
    std::optional<std::string> _latestSearchStringWithResults;
};
