// The language the windows show their texts in, from the device language (LanguageManager).
//
// English, Estonian, French and German take the package's translations. Chinese, and every
// language the game has no texts for, show the package as it was authored (in Chinese), so a
// Chinese player sees exactly the screens the game always had.
#pragma once

#include <string>

// "English", "Estonian", "French", "German", or "" for the authored texts.
std::string UiTextLanguage();

// Tells the UI packages which language to build components in; windows call it before they
// build their content, so a window follows the device language it was first shown under.
void ApplyUiTextLanguage();
