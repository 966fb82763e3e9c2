#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class GXControl;

// Finding a control by the words of its spoken name, as a phrase typed on a hardware keyboard
// gives them, and moving the focus to it. The terms are matched word by word and by prefix against
// the lower-cased label words of the controls that take the focus (noise words dropped); the best
// score wins. Main thread.
class GXControlLookup {
public:
    // Given to a complete match: the terms are the label's words in order, each a prefix.
    static constexpr uint32_t kCompleteMatchScore = 1000;
    // A label of more words than this (noise words dropped) is never matched.
    static constexpr size_t kMaximumLabelWords = 11;

    // {"", "the", "and", "an"}, compared in lower case.
    static const std::set<std::string>& labelNoiseWords();
    // The string from its first blank-separated word that is not a noise word; the whole string
    // when that is its first word or when every word is a noise word.
    static std::string substringStartingAtFirstNonNoiseWordFromString(const std::string& string);
    // The words not in the set, in order.
    static std::vector<std::string> arrayByFilteringWordsInSet(const std::set<std::string>& set,
                                                               const std::vector<std::string>& words);

    // The score of the control's own label (0 when it takes no part). With `prefixWins`, a label
    // whose first words start with the terms in order scores 1000; otherwise each term found adds
    // 5 when its word comes after the one before, else 1, and all terms in order for all words
    // score 1000.
    static uint32_t scoreOfOwnLabel(const std::vector<std::string>& terms, const GXControl& control, bool prefixWins);

    // The best-scoring control at `control` and below it (or, with `useFocusProximity`, at it, its
    // siblings and their subtrees, then outward through each ancestor), a complete match ending
    // the search; the score is written to `matchedTerms` when a control was given. None when
    // nothing scores.
    static GXControl* controlWithAccessibilityName(const std::vector<std::string>& terms, GXControl* control,
                                                   uint32_t& matchedTerms, bool prefixWins, bool useFocusProximity);
    // Searches the focused control and its subtree first, then outward from it; with no focus
    // proximity, `root` and everything below it.
    static GXControl* controlWithName(const std::vector<std::string>& terms, bool prefixMatch, bool useFocusProximity,
                                      GXControl* focused, GXControl* root);

    // Gives the control the focus at every level whose parent takes the focus, letting a parent
    // that can (a list, a grid) move there directly. False when the control cannot take it.
    static bool focusControl(GXControl* control);

    // Splits the phrase at blanks, finds the control nearest `focused` and focuses it.
    static bool findAndSelectControlWithAccessibilityTag(const std::string& phrase, GXControl* focused);

    // The label a control is found by: its navigation label, else its accessibility label.
    static std::string labelOfControl(const GXControl& control);
};
