#pragma once

#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXSearchAgent.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// A menu row showing its word.
class WordRowFactory final : public pf::Object, public GXControlFactory {
public:
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl*, GXControl*) override {
        auto row = GXMenuItem::control();
        row->setText(datum.stringValue());
        row->setObject(datum);
        return row;
    }
};

// A search agent over a few words that records each search and completes when the test says
// (or at once, when asked to): its results are one provider per name, holding the words that
// contain the term.
class WordSearchAgent : public KRXSearchAgent {
public:
    std::vector<std::string> words{"apple", "apricot", "banana", "cherry", "abc", "abcd"};
    std::vector<std::string> searches;
    std::vector<pf::Value> played;
    std::string kind = "WordSearchAgent";
    int64_t size = 5;
    bool recents = true;
    bool networkDependent = false;
    bool answersAtOnce = false;

    void searchIgnoringCache(const std::string& term, bool) override {
        searches.push_back(term);
        if (answersAtOnce) complete(term, {matches(term)});
    }
    int64_t cacheSize() const override { return size; }
    bool showRecentSearches() const override { return recents; }
    bool isNetworkDependent() const override { return networkDependent; }
    std::string searchKindName() const override { return kind; }
    bool handlePlayForObject(const pf::Value& object) override {
        played.push_back(object);
        return true;
    }

    // The words containing the term, as a provider with the identifier.
    pf::IRef<GXProvider> matches(const std::string& term, const std::string& identifier = "words") const {
        std::vector<pf::Value> data;
        for (const auto& word : words)
            if (word.find(term) != std::string::npos) data.emplace_back(word);
        return provider(identifier, std::move(data));
    }
    static pf::IRef<GXProvider> provider(const std::string& identifier, std::vector<pf::Value> data) {
        auto made = vtest::TestProvider::withData(std::move(data), pf::make<WordRowFactory>());
        made->name = identifier;
        return pf::IRef<GXProvider>(made);
    }
    void complete(const std::string& term, const std::vector<pf::IRef<GXProvider>>& providers,
                  std::optional<bool> finished = std::nullopt) {
        postSearchComplete(term, providers, finished);
    }
};
