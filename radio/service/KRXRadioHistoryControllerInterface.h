#pragma once

class GXMediaMenuView;

// What the history and wish-list data sources drive on the radio history screen: its list view
// (spinner, reload, empty-list message) and its focus. The history screen implements it and hands
// itself to the data sources it makes.
class KRXRadioHistoryControllerInterface {
public:
    virtual ~KRXRadioHistoryControllerInterface() = default;

    virtual GXMediaMenuView* mediaMenuView() = 0;
    virtual void updateListFocusableState() = 0;
};
