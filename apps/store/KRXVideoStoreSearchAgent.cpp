/*
 * Runs a category's store search off the main thread and turns the titles found into menu rows
 * that play previews. A search goes to a task that loads and parses the page, then back to the
 * main thread, where the results are stored, the rows built and the completion posted. Each row
 * carries its own copy of its title.
 */
#include "apps/store/KRXVideoStoreSearchAgent.h"

#include "apps/store/KRXStoreTitlePlayback.h"
#include "platform/foundation/RunLoop.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

namespace {

// Select and Play on a result both play its preview.
class ResultSelection final : public pf::Object, public GXSelectionHandler {
public:
    // The appliance is held weakly, so a row left in a list does not keep it alive; the strong
    // reference is taken only at the moment of selection.
    ResultSelection(pf::IWeak<GXAppliance> appliance, KRXVideoStorePage::Title title)
        : _appliance(std::move(appliance)), _title(std::move(title)) {}
    bool handleSelectionForControl(GXControl&) override { return KRXPlayStoreTitlePreview(_appliance.strongRef(), _title); }
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override { return handleSelectionForControl(control); }

private:
    pf::IWeak<GXAppliance> _appliance;
    KRXVideoStorePage::Title _title;
};

}  // namespace

KRXVideoStoreSearchAgent::KRXVideoStoreSearchAgent(pf::IRef<GXAppliance> appliance, std::string categoryIdentifier)
    : _appliance(appliance), _categoryIdentifier(std::move(categoryIdentifier)) {}

// An empty term returns before any completion is posted. Otherwise a missing page, a failed load
// and a page without titles all end in a completion with no providers.
void KRXVideoStoreSearchAgent::searchIgnoringCache(const std::string& term, bool) {
    if (term.empty()) return;
    // This strong reference keeps the agent alive through the task and the main-thread block.
    pf::Ref<KRXVideoStoreSearchAgent> self(this);
    const std::string category = _categoryIdentifier;
    GXAsyncTask::taskWithBlock([self, category, term] {
        std::vector<KRXVideoStorePage::Title> titles;
        if (pf::URL page = KRXVideoStorePage::loadedPageURLForCategory(category)) {
            pf::URL query = pf::URL::URLWithStringQueryParameters(page.absoluteString(), pf::Value::dictionary({{"term", term}}));
            if (std::optional<pf::Bytes> answer = KRXVideoStorePage::loadPage(query))
                titles = KRXVideoStorePage::titlesOfPage(*answer, kMostResults);
        }
        // The block is mutable so that the titles can be moved on rather than copied.
        pf::RunLoop::performOnMainThread([self, term, titles = std::move(titles)]() mutable {
            self->_resultsRead(term, std::move(titles));
        });
    })->run();
}

void KRXVideoStoreSearchAgent::_resultsRead(const std::string& term, std::vector<KRXVideoStorePage::Title> titles) {
    _results = std::move(titles);
    std::vector<pf::Ref<GXControl>> rows;
    for (const auto& title : _results) {
        auto row = pf::make<GXMenuItem>();
        row->setText(title.title);
        row->setSelectionHandler(pf::IRef<GXSelectionHandler>(pf::make<ResultSelection>(_appliance, title)));
        rows.push_back(row);
    }
    std::vector<pf::IRef<GXProvider>> providers;
    // Without rows no provider is added, so the list of providers itself is empty.
    if (!rows.empty()) providers.emplace_back(GXMediatorProvider::providerWithControls(std::move(rows)));
    postSearchComplete(term, providers);
}
