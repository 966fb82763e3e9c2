#include "channels/markupapps/KRXAppPlaceholders.h"

#include <array>

namespace {

struct PlaceholderRow {
    std::string_view placeholder;
    std::string_view rowHeightName;
    double tileAspect;
    int defaultColumnCount;
};

constexpr std::array<PlaceholderRow, 8> kPlaceholders{{
    {"pl1", "rh1", 0, 7},
    {"pl2", "rh2", 1.0, 6},
    {"pl3", "rh3", 1.3, 5},
    {"pl4", "rh4", 1.6, 2},
    {"pl5", "rh5", 1.7, 5},
    {"pl6", "rh6", 0, 5},
    {"pl7", "rh7", 0, 2},
    {"pl8", "", 0, 7},
}};

struct RowHeightRow {
    std::string_view name;
    KRXAppRowHeight height;
};

constexpr std::array<RowHeightRow, 9> kRowHeights{{
    {"rh1", {266, 56}},
    {"rh2", {255, 87}},
    {"rh3", {216, 84}},
    {"rh4", {400, 77}},
    {"rh5", {182, 81}},
    {"rh6", {107, 48}},
    {"rh7", {260, 56}},
    {"rh8", {290, 81}},
    {"rh9", {273, 56}},
}};

const PlaceholderRow* placeholderRow(std::string_view placeholder) {
    for (const auto& row : kPlaceholders)
        if (row.placeholder == placeholder) return &row;
    return nullptr;
}

}  // namespace

KRXAppRowHeight KRXAppRowHeightForName(std::string_view rowHeightName) {
    for (const auto& row : kRowHeights)
        if (row.name == rowHeightName) return row.height;
    return {};
}

std::string_view KRXAppRowHeightNameForPlaceholder(std::string_view placeholder) {
    const PlaceholderRow* row = placeholderRow(placeholder);
    return row ? row->rowHeightName : std::string_view();
}

double KRXAppTileAspectForPlaceholder(std::string_view placeholder) {
    const PlaceholderRow* row = placeholderRow(placeholder);
    return row ? row->tileAspect : 0;
}

int KRXAppDefaultColumnCountForPlaceholder(std::string_view placeholder) {
    const PlaceholderRow* row = placeholderRow(placeholder);
    return row ? row->defaultColumnCount : 7;
}
