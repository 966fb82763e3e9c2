#pragma once

#include "channels/screens/KRXFeedItemDetailControllerTemplate.h"

class KRXItemDetailView;

// The plain item-detail screen of a channel or store page: it fills a KRXItemDetailView (main
// image with caption, title, rating, summary, footnote, metadata lines, table, divider and two
// shelves) from an item-detail element or a page dictionary. Main thread.
class KRXFeedItemDetailController : public KRXFeedItemDetailControllerTemplate {
public:
    explicit KRXFeedItemDetailController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXFeedItemDetailController(const pf::Value& dictionary);
    static pf::Ref<KRXFeedItemDetailController> initWithFeedElement(const pf::Ref<KRXFeedRootElement>& element);
    static pf::Ref<KRXFeedItemDetailController> initWithDictionary(const pf::Value& dictionary);

    KRXItemDetailView* itemDetailView() const;
    void setDisplayMode(int32_t mode) override;

    // The view's main image style for a style word of either form; an unknown one is logged and
    // gives the movie poster.
    static int32_t _mainImageStyleForStyle(const std::optional<std::string>& style);

protected:
    ~KRXFeedItemDetailController() override;

    void _initViewWithData() override;
    void _updateViewWithDataLoadType(KRXFeedRootElement& element, int loadType) override;
    GXTableView* _tableView() const override;
    float _maxTableWidth() const override;
    pf::Ref<GXControl> _viewForTableCellColumnDefinitionDataColumnWidthWrapControlForAlignment(
        const pf::Value& cell, const pf::Value& columnDefinition, float columnWidth, bool& wrap) override;
    pf::Ref<GXControl> _viewForTableColumnHeaderColumnWidth(const pf::Value& columnDefinition,
                                                            float columnWidth) override;
    bool _supportsViewDisplayMode(int32_t mode) override;
    GXMetadataLinesLayer* _linesLayer() const override;

private:
    // What the page shows above the table, either form.
    struct Fields;
    Fields fieldsOfPage() const;
    void applyFields(const Fields& fields, bool keepRightImage);
    pf::Ref<GXControl> elementCell(KRXFeedElement& cell, const pf::Value& columnDefinition, float width, bool& wrap);
    pf::Ref<GXControl> dictionaryCell(const pf::Value& cell, const pf::Value& columnDefinition, float width,
                                      bool& wrap);
};
