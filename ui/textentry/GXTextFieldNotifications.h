#pragma once

// Posted by a text field with itself as object: its text changed, and its editing ended.
inline constexpr const char* kGXTextFieldControlTextDidChangeNotification = "kGXTextFieldControlTextDidChangeNotification";
inline constexpr const char* kGXTextfieldControlTextDidEndEditingNotification =
    "kGXTextfieldControlTextDidEndEditingNotification";
