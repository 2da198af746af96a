/*
 * Turns a locale name into an English language name by cutting it at the first separator,
 * lower-casing the code before it and looking that up in a fixed table. Chinese bypasses the
 * table, because its name depends on the script or region after the code. The environment lookup
 * only picks which string to feed in, so both entry points share the same fallbacks.
 */
#include "platform/host/system_language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace plat {

namespace {

// ISO 639-1 codes of the languages an engine names, each with that name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> kLanguages{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fi", "Finnish"},    {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},     {"hr", "SerboCroatian"}, {"hu", "Hungarian"}, {"id", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"nb", "Norwegian"},  {"nl", "Dutch"},
    {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sr", "SerboCroatian"}, {"sv", "Swedish"}, {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
}};

std::string Lower(std::string_view s) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view ChineseVariant(std::string_view rest) {
  // rest is what follows "zh" with the separator: "_cn", "-hant-tw", "_tw.big5", ...
  std::string r = Lower(rest);
  auto has = [&](std::string_view part) {
    // A hit inside a longer word is passed over and the search resumes one character on, so only a
    // whole subtag counts: in "_tw.big5", "tw" at 1 has '_' before it and '.' after.
    for (std::size_t pos = r.find(part); pos != std::string::npos; pos = r.find(part, pos + 1)) {
      bool startOk = pos > 0 && (r[pos - 1] == '_' || r[pos - 1] == '-');
      std::size_t end = pos + part.size();
      bool endOk = end == r.size() || r[end] == '_' || r[end] == '-' || r[end] == '.' || r[end] == '@';
      if (startOk && endOk) return true;
    }
    return false;
  };
  if (has("hant") || has("tw") || has("hk") || has("mo")) return "ChineseTraditional";
  if (has("hans") || has("cn") || has("sg")) return "ChineseSimplified";
  return "Chinese";
}

}  // namespace

std::string LanguageFromLocale(std::string_view locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "English";
  std::size_t end = locale.find_first_of("_-.@");
  std::string code = Lower(locale.substr(0, end));
  // The separator stays in the rest, since a subtag matches only after '_' or '-'; a bare "zh"
  // passes "" and gives "Chinese".
  if (code == "zh") return std::string(ChineseVariant(end == std::string_view::npos ? "" : locale.substr(end)));
  for (auto& [iso, name] : kLanguages)
    if (iso == code) return std::string(name);
  return "Unknown";
}

std::string SystemLanguageFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first non-empty variable decides, even if its language turns out "Unknown".
    if (v && *v) return LanguageFromLocale(v);
  }
  return LanguageFromLocale("");
}

}  // namespace plat
