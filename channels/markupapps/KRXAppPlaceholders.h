#pragma once

#include <string_view>

// What the markup's placeholder and row-height names stand for, in 1920 x 1080 units. Names
// outside the tables give zero heights, no aspect and 7 columns.
struct KRXAppRowHeight {
    double imageHeight = 0;
    double reflectionHeight = 0;
};

// "rh1" to "rh9".
KRXAppRowHeight KRXAppRowHeightForName(std::string_view rowHeightName);
// The row-height name that goes with a placeholder ("pl1" to "pl7"); empty for the others.
std::string_view KRXAppRowHeightNameForPlaceholder(std::string_view placeholder);
// Width / height of a tile showing the placeholder; 0 when tiles of it have none.
double KRXAppTileAspectForPlaceholder(std::string_view placeholder);
int KRXAppDefaultColumnCountForPlaceholder(std::string_view placeholder);
