// The device language from locale names and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "platform/host/system_language.h"

using namespace plat;

// Checks which language name a locale gives and which environment variable supplies that locale.
// The first test runs a table through LanguageFromLocale(). The second changes the real
// environment of this process, so every case sets or clears all three variables, and the end
// unsets them for later tests.
TEST(SystemLanguage, LocaleNames) {
  // For Chinese, script outranks region: zh-Hant-CN is Traditional although zh_CN is Simplified,
  // and a bare zh stays plain Chinese.
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "English"},       {"en", "English"},
      {"C", "English"},                 {"POSIX", "English"},
      {"C.UTF-8", "English"},           {"", "English"},
      {"zh_CN.UTF-8", "ChineseSimplified"}, {"zh_SG", "ChineseSimplified"},
      {"zh-Hans", "ChineseSimplified"}, {"zh_TW.Big5", "ChineseTraditional"},
      {"zh_HK", "ChineseTraditional"},  {"zh-Hant-CN", "ChineseTraditional"},
      {"zh", "Chinese"},                {"zh.UTF-8", "Chinese"},
      {"et_EE.UTF-8", "Estonian"},      {"es_ES.UTF-8", "Spanish"},
      {"fr_CA", "French"},              {"de_DE@euro", "German"},
      {"DE_at", "German"},              {"pt-BR", "Portuguese"},
      {"ja_JP.eucJP", "Japanese"},      {"tlh", "Unknown"},
      {"xx_YY", "Unknown"},
  };
  for (auto& [locale, name] : cases) EXPECT_EQ(LanguageFromLocale(locale), name) << locale;
}

TEST(SystemLanguage, EnvironmentOrder) {
  struct Env {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expect;
  };
  // LC_ALL beats LC_MESSAGES, which beats LANG. An empty value counts as unset, so the second case
  // passes over LC_ALL and takes de_DE.
  const Env cases[] = {
      {"fr_FR.UTF-8", "de_DE", "et_EE", "French"},
      {"", "de_DE", "et_EE", "German"},
      {nullptr, nullptr, "zh_TW.UTF-8", "ChineseTraditional"},
      {nullptr, nullptr, nullptr, "English"},
  };
  auto set = [](const char* var, const char* v) { v ? ::setenv(var, v, 1) : ::unsetenv(var); };
  for (const Env& e : cases) {
    set("LC_ALL", e.all);
    set("LC_MESSAGES", e.messages);
    set("LANG", e.lang);
    EXPECT_EQ(SystemLanguageFromEnvironment(), e.expect);
  }
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANG");
}
