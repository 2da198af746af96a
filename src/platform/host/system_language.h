// The system language of a desktop run, from the locale environment, as the names the Engine
// reports (Engine::SystemLanguage): "English", "ChineseSimplified", "ChineseTraditional",
// "Chinese", "Estonian", "French", "German", "Spanish", ... and "Unknown".
#pragma once

#include <string>
#include <string_view>

namespace plat {

// A locale name such as "zh_CN.UTF-8", "de_DE@euro", "pt-BR" or "C" to a language name.
// Simplified Chinese: zh_CN, zh_SG, zh_Hans; traditional: zh_TW, zh_HK, zh_MO, zh_Hant; any
// other zh is plain "Chinese". "C", "POSIX" and an empty name are the untranslated defaults
// (English messages), so they count as English. A language we have no name for is "Unknown".
std::string LanguageFromLocale(std::string_view locale);

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty (the order in which the
// C library looks at them for messages), through LanguageFromLocale.
std::string SystemLanguageFromEnvironment();

}  // namespace plat
