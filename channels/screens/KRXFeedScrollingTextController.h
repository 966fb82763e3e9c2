#pragma once

#include "channels/screens/KRXFeedController.h"

// The screen of a "scrollingText" page: a long text with up to three buttons that carry the
// page's actions. Only page elements describe it. Main thread.
class KRXFeedScrollingTextController final : public KRXFeedController {
public:
    // Null unless the element is a scrolling-text page.
    static pf::Ref<KRXFeedScrollingTextController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    // Always null: a page dictionary of this kind has no form that can be shown.
    static pf::Ref<KRXFeedScrollingTextController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXFeedScrollingTextController(const pf::Ref<KRXFeedRootElement>& element);

protected:
    ~KRXFeedScrollingTextController() override;
};
