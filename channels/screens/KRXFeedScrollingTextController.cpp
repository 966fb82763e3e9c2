/*
 * Builds the whole screen in one factory: the page's texts and button titles make the control,
 * each button is tied to its element, and a controller takes the control as its view.
 */
#include "channels/screens/KRXFeedScrollingTextController.h"

#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedScrollingTextElement.h"
#include "channels/pages/KRXFeedUtils.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXScrollingTextControl.h"

KRXFeedScrollingTextController::KRXFeedScrollingTextController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXFeedScrollingTextController::~KRXFeedScrollingTextController() = default;

pf::Ref<KRXFeedScrollingTextController> KRXFeedScrollingTextController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    // A null element fails this cast as well and gives no screen.
    auto* page = dynamic_cast<KRXFeedScrollingTextElement*>(element.get());
    if (!page) return nullptr;
    const std::vector<pf::Ref<KRXFeedElement>> buttons = page->buttons().value_or(std::vector<pf::Ref<KRXFeedElement>>{});
    // A button without a title still holds its place, so that each control meets its own element.
    auto titleAt = [&buttons](size_t index) -> std::optional<std::string> {
        // No title differs from an empty one: for two buttons, the second untitled, the slots get
        // a title, an empty string and nothing.
        if (index >= buttons.size()) return std::nullopt;
        auto* button = dynamic_cast<KRXFeedActionButtonElement*>(buttons[index].get());
        return button && button->title() ? *button->title() : std::string();
    };
    pf::Ref<GXScrollingTextControl> control = GXScrollingTextControl::controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        page->title(), page->text(), titleAt(0), titleAt(1), titleAt(2), page->initialSelection());
    const std::vector<pf::Ref<GXButtonControl>>& made = control->buttons();
    // Pairs by index up to the shorter list; elements from the fourth on were given no title
    // above.
    for (size_t i = 0; i < made.size() && i < buttons.size(); ++i)
        if (made[i] && buttons[i]) KRXFeedUtils::configureControlWithFeedElement(*made[i], *buttons[i]);
    auto screen = pf::make<KRXFeedScrollingTextController>(element);
    screen->setView(control);
    return screen;
}

pf::Ref<KRXFeedScrollingTextController> KRXFeedScrollingTextController::initWithDictionary(const pf::Value&) {
    // A dictionary makes no such screen, so callers must expect null.
    return nullptr;
}
