/*
 * Turns typing into searches and matches the results that come back to the text they belong to. A
 * change of text restarts a short timer; when it fires, the text is answered from the cache or
 * handed to the subclass, whose results return through _setResultsForSearch. _latestSearchString
 * is the text still waiting for an answer and is empty when none is, while
 * _latestSearchStringWithResults is the text the shown results belong to. An answer moves the
 * first into the second, and an unfinished search is dropped when the user enters the list.
 */
#include "ui/widgets/KRXSearchViewController.h"

#include "platform/base/Check.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXSearchView.h"

#include <algorithm>

// MARK: Results cache

pf::Value KRXSearchViewController::ResultsCache::objectForKey(const std::string& text) const {
    // A null value means that the text is not cached; _setResultsForSearch never stores null, so
    // the two cannot be confused.
    auto found = _entries.find(text);
    return found == _entries.end() ? pf::Value() : found->second;
}

void KRXSearchViewController::ResultsCache::setObjectForKey(const pf::Value& results, const std::string& text) {
    // Removing first keeps each text once in the queue and moves a stored one to its end. With a
    // to f stored, storing a again gives b to f, a and drops nothing; storing g then drops b.
    // Looking a text up does not move it.
    removeObjectForKey(text);
    while (!_stored.empty() && _stored.size() >= _countLimit) {
        _entries.erase(_stored.front());
        _stored.pop_front();
    }
    _entries[text] = results;
    _stored.push_back(text);
}

void KRXSearchViewController::ResultsCache::removeObjectForKey(const std::string& text) {
    // The map and the queue hold the same texts. Stopping here for an unknown one ensures that the
    // find below succeeds, as erasing at end() is undefined.
    if (!_entries.erase(text)) return;
    _stored.erase(std::find(_stored.begin(), _stored.end(), text));
}

// MARK: The screen

KRXSearchViewController::KRXSearchViewController(bool previewEnabled) {
    _searchView = KRXSearchView::initWithPreviewEnabled(previewEnabled);
    // Both delegates are weak, so the view that this controller owns does not keep the controller
    // alive in turn.
    _searchView->setDelegate(pf::IWeak<KRXSearchViewDelegate>(this));
    _searchView->editor()->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(this));
    setView(_searchView);
}

KRXSearchViewController::~KRXSearchViewController() { cancelDelayedLoad(); }

std::string KRXSearchViewController::editorText() const {
    GXTextFieldControl* field = _searchView->editor()->textField();
    return field ? field->stringValue() : std::string();
}

void KRXSearchViewController::searchWithString(const std::string& text) {
    if (GXTextFieldControl* field = _searchView->editor()->textField()) field->setString(text);
    _startSearchWithSearchString(text);
}

void KRXSearchViewController::wasPushed() {
    GXViewController::wasPushed();
    if (_searchesEmptyString()) searchWithString("");
}

void KRXSearchViewController::_setResultsForSearch(const pf::Value& results, const std::string& text) {
    PF_DCHECK(pf::Thread::isMainThread());
    // Results are cached even when the user has typed on since, but only those for the text still
    // awaited are shown.
    if (results.isNull())
        _resultsCache.removeObjectForKey(text);
    else
        _resultsCache.setObjectForKey(results, text);
    if (_latestSearchString == text) _updateLatestSearchStringWithResults(results);
}

void KRXSearchViewController::searchViewFocusDidChangeToControl(KRXSearchView&, int32_t control) {
    if (control == KRXSearchView::kListControl) _restoreLatestSearchStringWithResults();
}

// MARK: Searching

void KRXSearchViewController::cancelDelayedLoad() {
    if (_delayedLoadTimer) _delayedLoadTimer->invalidate();
    _delayedLoadTimer = nullptr;
}

void KRXSearchViewController::textDidChange(GXTextFieldControl&) {
    pf::Ref<KRXSearchViewController> protectedThis(this);
    const std::string text = editorText();
    // The text is back at the one whose results are on show. With results for "ab", typing "c" and
    // deleting it ends here without a new search. Before the first answer the optional is empty
    // and equals no text, not even "".
    if (text == _latestSearchStringWithResults) {
        cancelDelayedLoad();
        _restoreLatestSearchStringWithResults();
    } else {
        _startSearchWithSearchString(text);
    }
    // Typing on withdraws an earlier wish to move into the results.
    _textDidEndEditing = false;
    if (GXControl* description = _searchView->searchDescriptionPreview()) description->setAlpha(text.empty() ? 1 : 0);
}

void KRXSearchViewController::textDidEndEditing(GXTextFieldControl&) {
    // If the results on show already fit the text, the focus moves at once; otherwise the wish is
    // kept until the answer arrives.
    if (editorText() == _latestSearchStringWithResults)
        _searchView->setFocusedSearchViewControl(KRXSearchView::kListControl);
    else
        _textDidEndEditing = true;
}

void KRXSearchViewController::_startSearchWithSearchString(const std::string& text) {
    // The same text is already awaited; starting again would cancel its search or put off its
    // timer.
    if (_latestSearchString == text) return;
    pf::Ref<KRXSearchViewController> protectedThis(this);
    _latestSearchString = text;
    _cancelPreviousSearch();
    cancelDelayedLoad();
    // An empty text that is no search of its own is answered at once with null results, without
    // timer or spinner.
    if (text.empty() && !_searchesEmptyString()) {
        _updateLatestSearchStringWithResults(pf::Value());
        return;
    }
    // The timer holds the controller weakly, so a pending load does not keep a closed screen
    // alive. With "ab" typed at 0 s and "abc" at 0.05 s, one search runs, for "abc" at about 0.15
    // s.
    pf::Weak<KRXSearchViewController> weakThis(this);
    _delayedLoadTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kDelayedLoadInterval, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_handleDelayedLoad();
    });
}

void KRXSearchViewController::_handleDelayedLoad() {
    _delayedLoadTimer = nullptr;
    if (!_latestSearchString) return;
    pf::Ref<KRXSearchViewController> protectedThis(this);
    // A copy, because an answer given during the calls below resets the member.
    const std::string text = *_latestSearchString;
    const pf::Value cached = _resultsCache.objectForKey(text);
    if (!cached.isNull()) {
        _updateLatestSearchStringWithResults(cached);
        return;
    }
    const bool started = _search(text);
    // A search that answered at once has already stopped the spinner.
    if (started && _latestSearchString == text)
        _searchView->editor()->startSpinning();
    else if (!started)
        _searchView->editor()->stopSpinning();
}

void KRXSearchViewController::_updateLatestSearchStringWithResults(const pf::Value& results) {
    pf::Ref<KRXSearchViewController> protectedThis(this);
    // Must come before the reset, which empties the source. The results go to the subclass before
    // the focus moves, since the view refuses to focus an empty list.
    _latestSearchStringWithResults = _latestSearchString;
    _resetLatestSearchString();
    _updateSearchResultsSearchString(results, _latestSearchStringWithResults.value_or(""));
    if (_textDidEndEditing) {
        _searchView->setFocusedSearchViewControl(KRXSearchView::kListControl);
        _textDidEndEditing = false;
    }
}

void KRXSearchViewController::_restoreLatestSearchStringWithResults() {
    if (GXTextFieldControl* field = _searchView->editor()->textField()) field->setString(_latestSearchStringWithResults.value_or(""));
    _resetLatestSearchString();
}

void KRXSearchViewController::_resetLatestSearchString() {
    _latestSearchString.reset();
    // Also runs when the search has just been answered or none was started, so subclasses must
    // accept a cancel with nothing to cancel.
    _cancelPreviousSearch();
    _searchView->editor()->stopSpinning();
}
