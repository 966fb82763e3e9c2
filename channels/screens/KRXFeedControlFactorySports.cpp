// The makers of game previews: the basketball and hockey previews from their page dictionaries,
// and the head-to-head banner, the image with labels and the baseball line score from their
// elements or dictionaries. The two line scores refresh in place while the focus moves through a
// list of games.

#include "channels/pages/KRXFeedBaseballLineScorePreviewElement.h"
#include "channels/pages/KRXFeedHeadToHeadBannerElement.h"
#include "channels/pages/KRXFeedImageWithLabelsElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedTableColumnDefinitionElement.h"
#include "channels/pages/KRXFeedTableRowElement.h"
#include "channels/screens/KRXBrattleGamePreviewControl.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXFeedTextTable.h"
#include "channels/screens/KRXGameVersusPreview.h"
#include "channels/screens/KRXPindleLineScore.h"
#include "channels/screens/KRXPindlePreview.h"
#include "channels/screens/KRXPindlePreviewImage.h"
#include "channels/screens/KRXPindlePreviewImageCyclerController.h"
#include "channels/screens/KRXQuillanGamePreviewControl.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "media/images/GXURLImageProxy.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXTableView.h"

#include <algorithm>

namespace {

using F = KRXFeedControlFactory;

// Innings shown on one page of a line score.
constexpr size_t kInningsPerPage = 9;

// Only page dictionaries describe these previews: an element of their type makes nothing.
pf::Ref<GXControl> dictionaryOnly(KRXFeedElement& element) {
    _KRXLog(3, kKRXFeedParserLog, "Unhandled type key '%@'", element.type());
    return nullptr;
}

pf::IRef<GXImageProxy> proxyOf(const pf::Ref<KRXFeedImageElement>& image) {
    return imageProxyOfImageSpec(KRXFeedImageURLSpec(image));
}

// The texts of an array value; any other item counts as an empty text.
std::vector<std::string> textsOf(const pf::Value& array) {
    std::vector<std::string> texts;
    for (const pf::Value& item : array.arrayValue()) texts.push_back(item.isString() ? item.stringValue() : std::string());
    return texts;
}

pf::Value rowValue(const std::vector<std::string>& texts) {
    pf::Value row = pf::Value::array();
    for (const std::string& text : texts) row.append(pf::Value(text));
    return row;
}

// A header and two rows, as a line score's tables come. A table lacking any of the three lists
// counts as empty.
struct TableLists {
    std::vector<std::string> header, row1, row2;
};

std::optional<std::vector<std::string>> labelsOfRow(const KRXFeedTableElement& table, size_t index) {
    if (index >= table.rows().size()) return std::nullopt;
    auto* row = dynamic_cast<KRXFeedTableRowElement*>(table.rows()[index].get());
    if (!row) return std::nullopt;
    std::vector<std::string> labels;
    for (const auto& column : row->columns()) {
        auto* label = dynamic_cast<KRXFeedLabelElement*>(column.get());
        labels.push_back(label ? label->label().value_or("") : std::string());
    }
    return labels;
}

TableLists listsOf(const pf::Ref<KRXFeedTableElement>& table) {
    if (!table) return {};
    auto row1 = labelsOfRow(*table, 0), row2 = labelsOfRow(*table, 1);
    if (!row1 || !row2) return {};
    TableLists lists;
    for (const auto& column : table->columnDefinitions()) {
        auto* definition = dynamic_cast<KRXFeedTableColumnDefinitionElement*>(column.get());
        lists.header.push_back(definition ? definition->title().value_or("") : std::string());
    }
    lists.row1 = std::move(*row1);
    lists.row2 = std::move(*row2);
    return lists;
}

TableLists listsOf(const pf::Value& table) {
    if (!table["header"].isArray() || !table["row1"].isArray() || !table["row2"].isArray()) return {};
    return {textsOf(table["header"]), textsOf(table["row1"]), textsOf(table["row2"])};
}

// The first label of a table row (a team's name).
std::optional<std::string> firstLabelOfRow(const pf::Ref<KRXFeedTableElement>& table, size_t index) {
    if (!table) return std::nullopt;
    auto labels = labelsOfRow(*table, index);
    if (!labels || labels->empty()) return std::nullopt;
    return labels->front();
}

// What a baseball line score shows, read from its element or its dictionary.
struct LineScoreData {
    std::optional<std::string> text, rightText, topLabel, bottomLabel;
    pf::Value banners = pf::Value::array();
    TableLists innings, summary;
};

std::vector<std::string> slice(const std::vector<std::string>& list, size_t from) {
    if (from >= list.size()) return {};
    return {list.begin() + ptrdiff_t(from), list.begin() + ptrdiff_t(std::min(list.size(), from + kInningsPerPage))};
}

// The innings in pages of nine; the last page takes what is left.
pf::Value inningsPages(const TableLists& innings) {
    pf::Value pages = pf::Value::array();
    for (size_t from = 0; from < innings.header.size(); from += kInningsPerPage) {
        auto page = pf::make<KRXFeedTextTableDataSet>();
        page->setHeaderLabels(slice(innings.header, from));
        for (const auto* row : {&innings.row1, &innings.row2})
            if (auto entries = slice(*row, from); !entries.empty()) page->addRow(rowValue(entries));
        pages.append(pf::Value(pf::Ref<pf::Object>(page)));
    }
    return pages;
}

pf::Ref<KRXFeedTextTableDataSet> summarySet(const TableLists& summary) {
    auto set = pf::make<KRXFeedTextTableDataSet>();
    if (summary.header.empty() && summary.row1.empty() && summary.row2.empty()) return set;
    set->setHeaderLabels(summary.header);
    set->addRow(rowValue(summary.row1));
    set->addRow(rowValue(summary.row2));
    return set;
}

pf::Ref<GXControl> showLineScore(KRXPindlePreview* existing, const LineScoreData& data) {
    const bool update = existing != nullptr;
    pf::Ref<KRXPindlePreview> preview = update ? pf::Ref<KRXPindlePreview>(existing) : pf::make<KRXPindlePreview>();
    preview->setTopTableLabel(data.topLabel);
    preview->setBottomTableLabel(data.bottomLabel);
    preview->setText(data.text);
    preview->setRightJustifiedText(data.rightText);

    auto banners = pf::make<KRXPindlePreviewImageCyclerController>();
    banners->setMerchant(F::currentMerchant());
    banners->setItems(data.banners);
    preview->setBannerController(banners);

    auto innings = pf::make<KRXPindleLineScoreCyclerController>();
    innings->setMerchant(F::currentMerchant());
    innings->setItems(inningsPages(data.innings));
    preview->setInningsController(innings);

    preview->setSummaryController(KRXPindleLineScoreTableController(summarySet(data.summary)));

    if (update) {
        preview->inningsCycler()->reload();
        preview->cycler()->reload();
        preview->summaryTable()->reload();
        preview->setNeedsDisplay();
    }
    return preview;
}

LineScoreData lineScoreData(KRXFeedBaseballLineScorePreviewElement& element) {
    LineScoreData data;
    data.text = element.leftLabel();
    data.rightText = element.rightLabel();
    if (element.banners())
        for (const auto& banner : *element.banners()) data.banners.append(pf::Value(pf::Ref<pf::Object>(banner)));
    data.topLabel = firstLabelOfRow(element.teamsTable(), 0);
    data.bottomLabel = firstLabelOfRow(element.teamsTable(), 1);
    data.innings = listsOf(element.inningsTable());
    data.summary = listsOf(element.summaryTable());
    return data;
}

LineScoreData lineScoreData(const pf::Value& dictionary) {
    LineScoreData data;
    data.text = KRXFeedStringForKey(dictionary, "left-label");
    data.rightText = KRXFeedStringForKey(dictionary, "right-label");
    if (dictionary["banners"].isArray()) data.banners = dictionary["banners"];
    const pf::Value& lineScore = dictionary["line-score"];
    data.topLabel = KRXFeedStringForKey(lineScore, "row1-label");
    data.bottomLabel = KRXFeedStringForKey(lineScore, "row2-label");
    data.innings = listsOf(lineScore["innings"]);
    data.summary = listsOf(lineScore["summary"]);
    return data;
}

pf::Ref<GXControl> showHockeyLineScore(KRXQuillanGamePreviewControl* existing, const pf::Value& dictionary) {
    pf::Ref<KRXQuillanGamePreviewControl> preview(existing);
    // A refreshed preview keeps the merchant it was made for.
    if (!preview) {
        preview = pf::make<KRXQuillanGamePreviewControl>();
        preview->setMerchant(F::currentMerchant());
    }
    preview->setBannerItems(dictionary["banners"]);
    preview->setText(KRXFeedStringForKey(dictionary, "left-label"));
    preview->setRightJustifiedText(KRXFeedStringForKey(dictionary, "right-label"));
    const pf::Value& lineScore = dictionary["line-score"];
    preview->setTopTableLabel(KRXFeedStringForKey(lineScore, "row1-label"));
    preview->setBottomTableLabel(KRXFeedStringForKey(lineScore, "row2-label"));
    const pf::Value& table = lineScore["table"];
    preview->setScoreboardBackgroundImage(imageForImageSpec(table["background-image"]));
    auto set = pf::make<KRXFeedTextTableDataSet>();
    if (table["header"].isArray()) set->setHeaderLabels(textsOf(table["header"]));
    set->addRow(table["row1"]);
    set->addRow(table["row2"]);
    preview->setDataSet(set);
    return preview;
}

pf::Ref<GXControl> showImageWithLabels(pf::IRef<GXImageProxy> proxy, const std::vector<std::string>& labels) {
    auto made = pf::make<KRXPindlePreviewImage>();
    made->setImageProxy(std::move(proxy));
    // Three caption lines at most.
    if (labels.size() > 0) made->setText1(labels[0]);
    if (labels.size() > 1) made->setText2(labels[1]);
    if (labels.size() > 2) made->setText3(labels[2]);
    return made;
}

pf::Ref<GXControl> showHeadToHead(pf::IRef<GXImageProxy> background, pf::IRef<GXImageProxy> left,
                                  pf::IRef<GXImageProxy> right, const std::optional<std::string>& centre) {
    auto banner = pf::make<KRXGameVersusPreview>();
    banner->backgroundImageControl()->setImageProxy(std::move(background));
    banner->leftImageControl()->setImageProxy(std::move(left));
    banner->rightImageControl()->setImageProxy(std::move(right));
    banner->setCenterText(centre.value_or(""));
    banner->setFrame(GXScaleRectToScreen({0, 0, 568, 335}));
    return banner;
}

}  // namespace

pf::Ref<GXControl> F::_basketballScoreboardCourtPreview(KRXFeedElement& element) { return dictionaryOnly(element); }

pf::Ref<GXControl> F::_basketballScoreboardCourtPreview(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return KRXBrattleGamePreviewControl::initWithDictionary(dictionary);
}

pf::Ref<GXControl> F::_headToHeadBanner(KRXFeedElement& element) {
    auto* banner = dynamic_cast<KRXFeedHeadToHeadBannerElement*>(&element);
    if (!banner) return nullptr;
    return showHeadToHead(proxyOf(banner->backgroundImage()), proxyOf(banner->leftImage()),
                          proxyOf(banner->rightImage()), banner->imageSeparatorText());
}

pf::Ref<GXControl> F::_headToHeadBanner(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return showHeadToHead(imageProxyOfImageSpec(dictionary["background-image"]),
                          imageProxyOfImageSpec(dictionary["left-image"]),
                          imageProxyOfImageSpec(dictionary["right-image"]),
                          KRXFeedStringForKey(dictionary, "center-label"));
}

pf::Ref<GXControl> F::_imageWithLabels(KRXFeedElement& element) {
    auto* image = dynamic_cast<KRXFeedImageWithLabelsElement*>(&element);
    if (!image) return nullptr;
    std::vector<std::string> labels;
    if (image->labels())
        for (const auto& label : *image->labels())
            if (auto* text = dynamic_cast<KRXFeedLabelElement*>(label.get())) labels.push_back(text->label().value_or(""));
    return showImageWithLabels(proxyOf(image->image()), labels);
}

pf::Ref<GXControl> F::_imageWithLabels(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return showImageWithLabels(imageProxyOfImageSpec(dictionary["image"]), textsOf(dictionary["labels"]));
}

pf::Ref<GXControl> F::_hockeyLineScoreWithBanners(KRXFeedElement& element) { return dictionaryOnly(element); }

pf::Ref<GXControl> F::_hockeyLineScoreWithBanners(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return showHockeyLineScore(nullptr, dictionary);
}

pf::Ref<GXControl> F::_hockeyLineScoreWithBannersUpdate(GXControl&, KRXFeedElement& element) {
    return dictionaryOnly(element);
}

pf::Ref<GXControl> F::_hockeyLineScoreWithBannersUpdate(GXControl& control, const pf::Value& dictionary) {
    auto* preview = dynamic_cast<KRXQuillanGamePreviewControl*>(&control);
    if (!preview || !dictionary.isDictionary()) return pf::Ref<GXControl>(&control);
    return showHockeyLineScore(preview, dictionary);
}

pf::Ref<GXControl> F::_baseballLineScoreWithBanners(KRXFeedElement& element) {
    auto* lineScore = dynamic_cast<KRXFeedBaseballLineScorePreviewElement*>(&element);
    if (!lineScore) return nullptr;
    return showLineScore(nullptr, lineScoreData(*lineScore));
}

pf::Ref<GXControl> F::_baseballLineScoreWithBanners(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    return showLineScore(nullptr, lineScoreData(dictionary));
}

pf::Ref<GXControl> F::_baseballLineScoreWithBannersUpdate(GXControl& control, KRXFeedElement& element) {
    auto* preview = dynamic_cast<KRXPindlePreview*>(&control);
    auto* lineScore = dynamic_cast<KRXFeedBaseballLineScorePreviewElement*>(&element);
    if (!preview || !lineScore) return pf::Ref<GXControl>(&control);
    return showLineScore(preview, lineScoreData(*lineScore));
}

pf::Ref<GXControl> F::_baseballLineScoreWithBannersUpdate(GXControl& control, const pf::Value& dictionary) {
    auto* preview = dynamic_cast<KRXPindlePreview*>(&control);
    if (!preview || !dictionary.isDictionary()) return pf::Ref<GXControl>(&control);
    return showLineScore(preview, lineScoreData(dictionary));
}
