#pragma once

#include "channels/screens/KRXFeedController.h"

class KRXActionCollectionView;

// The screen of a store's action-collection page dictionary: a header at the top, a content grid
// or shelf in the middle and a shelf of posters at the bottom. The store screens make it by its
// class name from their templates table; a page whose content or bottom shelf is of another kind
// is refused. Main thread.
class KRXFeedActionCollectionController final : public KRXFeedController {
public:
    // Null when the content or the bottom shelf is of the wrong kind.
    static pf::Ref<KRXFeedActionCollectionController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXFeedActionCollectionController(const pf::Value& dictionary);

    KRXActionCollectionView* collectionView() const;

    // Registers the class with the store screens' template registry.
    static void registerTemplateClass();

protected:
    ~KRXFeedActionCollectionController() override;
};
