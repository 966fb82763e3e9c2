/*
 * Finds a control by the words of its label and moves the focus to it. A phrase is split into
 * terms, a recursive walk scores the labels it reaches, and the best control comes back with its
 * score in an out parameter. With focus proximity the focused subtree is searched first, and
 * siblings and ancestors only when that gives nothing. Focusing then works from the outermost
 * level down to the control found.
 */
#include "ui/core/controls/GXControlLookup.h"

#include "platform/base/Strings.h"
#include "ui/core/controls/GXControl.h"

#include <algorithm>

namespace {

bool isNoiseWord(const std::string& word) { return GXControlLookup::labelNoiseWords().count(pf::lowercase(word)) > 0; }

// Position of the first word that starts with the term, or words.size().
size_t firstWordStartingWith(const std::vector<std::string>& words, const std::string& term) {
    for (size_t j = 0; j < words.size(); ++j)
        if (pf::hasPrefix(words[j], term)) return j;
    return words.size();
}

struct Candidate {
    GXControl* control = nullptr;
    uint32_t score = 0;
};

}  // namespace

const std::set<std::string>& GXControlLookup::labelNoiseWords() {
    static const std::set<std::string> words{"", "the", "and", "an"};
    return words;
}

std::string GXControlLookup::substringStartingAtFirstNonNoiseWordFromString(const std::string& string) {
    size_t start = 0;
    // The bound lets start equal the size, where a trailing blank leaves an empty last word,
    // itself noise. "the  Play" skips "the" and the empty word between the two blanks and gives
    // "Play".
    while (start <= string.size()) {
        size_t end = string.find(' ', start);
        if (end == std::string::npos) end = string.size();
        if (!isNoiseWord(string.substr(start, end - start))) return string.substr(start);
        start = end + 1;
    }
    return string;
}

std::vector<std::string> GXControlLookup::arrayByFilteringWordsInSet(const std::set<std::string>& set,
                                                                     const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    for (const auto& word : words)
        if (!set.count(word)) kept.push_back(word);
    return kept;
}

std::string GXControlLookup::labelOfControl(const GXControl& control) {
    std::string label = control.randomNavigationLabel();
    return label.empty() ? control.accessibilityLabel() : label;
}

uint32_t GXControlLookup::scoreOfOwnLabel(const std::vector<std::string>& terms, const GXControl& control,
                                          bool prefixWins) {
    if (!control.acceptsFocus() || !control.isRandomNavigationCandidate()) return 0;
    std::string label = labelOfControl(control);
    if (label.empty()) return 0;
    std::vector<std::string> all = pf::split(pf::lowercase(label), " ");
    std::vector<std::string> words = arrayByFilteringWordsInSet(labelNoiseWords(), all);
    // A label made of noise words alone keeps them, so "The And" can still be found.
    if (words.empty()) words = all;
    if (words.empty() || words.size() > kMaximumLabelWords) return 0;

    if (prefixWins) {
        for (size_t i = 0; i < terms.size(); ++i) {
            // An empty term asks for nothing but still holds its place. Words beyond the terms are
            // ignored, so "pl", "ne" matches "Play the Next Song".
            if (terms[i].empty()) continue;
            if (i >= words.size() || !pf::hasPrefix(words[i], terms[i])) return 0;
        }
        return kCompleteMatchScore;
    }

    uint32_t points = 0;
    bool inOrder = true;
    bool foundBefore = false;
    size_t previous = 0;
    for (size_t i = 0; i < terms.size(); ++i) {
        size_t position = firstWordStartingWith(words, terms[i]);
        if (position != i) inOrder = false;
        if (position == words.size()) continue;
        // For the label "play next", the terms "next", "play" earn 5 and then 1, because word 0
        // does not come after word 1.
        points += (!foundBefore || position > previous) ? 5 : 1;
        foundBefore = true;
        previous = position;
    }
    // The size test is needed besides inOrder: when "play", "x" meets the label "play", the
    // missing "x" gets position 1, equal to its index, and inOrder stays true.
    if (points != 0 && inOrder && terms.size() == words.size()) return kCompleteMatchScore;
    return points;
}

GXControl* GXControlLookup::controlWithAccessibilityName(const std::vector<std::string>& terms, GXControl* control,
                                                         uint32_t& matchedTerms, bool prefixWins,
                                                         bool useFocusProximity) {
    if (!control) return nullptr;
    uint32_t own = scoreOfOwnLabel(terms, *control, prefixWins);
    // A prefix match wins at once: the caller wants the first such control.
    if (prefixWins && own == kCompleteMatchScore) {
        matchedTerms = own;
        return control;
    }
    Candidate best;
    if (own != 0) best = {control, own};

    // True when `candidate` ends the search.
    auto consider = [&](GXControl* candidate, uint32_t score) {
        if (!candidate) return false;
        if (score == kCompleteMatchScore) {
            best = {candidate, score};
            return true;
        }
        // Strictly greater, so of equal partial scores the control visited first stays.
        if (score > best.score) best = {candidate, score};
        return false;
    };

    if (!useFocusProximity) {
        // A copy: a match never changes the tree, but a label getter might.
        std::vector<pf::Ref<GXControl>> children = control->subviews();
        for (const auto& child : children) {
            uint32_t score = 0;
            GXControl* found = controlWithAccessibilityName(terms, child.get(), score, prefixWins, false);
            if (consider(found, score)) break;
        }
    } else if (GXControl* parent = control->parent()) {
        bool done = false;
        for (const auto& sibling : parent->controlSearchOrderInProximityToControl(control)) {
            if (sibling.get() == control) continue;
            uint32_t score = 0;
            GXControl* found = controlWithAccessibilityName(terms, sibling.get(), score, prefixWins, false);
            if ((done = consider(found, score))) break;
        }
        if (!done) {
            uint32_t score = 0;
            GXControl* found = controlWithAccessibilityName(terms, parent, score, prefixWins, true);
            consider(found, score);
        }
    }
    matchedTerms = best.score;
    return best.control;
}

GXControl* GXControlLookup::controlWithName(const std::vector<std::string>& terms, bool prefixMatch,
                                            bool useFocusProximity, GXControl* focused, GXControl* root) {
    uint32_t score = 0;
    if (!useFocusProximity) return controlWithAccessibilityName(terms, root, score, prefixMatch, false);
    // Any match in the focused subtree settles the search, even one of 5 points where a sibling
    // would score 1000. A null focused control gives null from both calls.
    if (GXControl* found = controlWithAccessibilityName(terms, focused, score, prefixMatch, false)) return found;
    return controlWithAccessibilityName(terms, focused, score, prefixMatch, true);
}

bool GXControlLookup::focusControl(GXControl* control) {
    if (!control || !control->acceptsFocus()) return false;
    // Holds references, since moving the focus at one level may take lower ones out of the tree.
    // Levels whose parent does not accept the focus are left out.
    std::vector<pf::Ref<GXControl>> chain;
    for (GXControl* level = control; level; level = level->parent())
        if (GXControl* parent = level->parent(); parent && parent->acceptsFocus()) chain.emplace_back(level);
    // Reversed, so the outermost parent moves its focus before the levels inside it do.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GXControl* level = it->get();
        pf::Ref<GXControl> parent(level->parent());
        if (!parent) continue;  // taken out of the tree while a level above moved its focus
        if (!parent->focusDirectlyOnControl(level) && !level->isFocused()) parent->setFocusedControl(level);
        parent->setNeedsLayout();
    }
    return true;
}

bool GXControlLookup::findAndSelectControlWithAccessibilityTag(const std::string& phrase, GXControl* focused) {
    std::vector<std::string> terms = pf::split(phrase, " ");
    GXControl* found = controlWithName(terms, false, true, focused, nullptr);
    return found && focusControl(found);
}
