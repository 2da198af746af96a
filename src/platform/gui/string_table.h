// The texts of a UI package in every language it ships (the package's "strings" file, see
// docs/ui-package-format.md). Objects name a text by key ("textKey", "titleKey"); code that
// builds a text asks for it by key with its values.
//
// The table is checked as a whole at load: every key has a text in every language, and every
// language's text uses exactly the placeholders ({0}, {1}, ...) of the authored language's text,
// so a translation can neither lose a value nor ask for one the code does not give.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plat::gui {

class StringTable {
 public:
  // Parses and checks the file's text; `where` starts every error line ("UI package X: strings.json").
  static StringTable Parse(std::string_view json, const std::string& where);

  bool Empty() const { return texts_.empty(); }
  bool Has(const std::string& key) const { return texts_.count(key) > 0; }
  const std::string& Authored() const { return authored_; }
  const std::vector<std::string>& Languages() const { return languages_; }
  std::vector<std::string> Keys() const;
  // True for a language the table has a column for.
  bool Knows(const std::string& language) const;

  // The key's text in `language`; the authored text for a language the table does not know
  // (and for ""). Null for an unknown key.
  const std::string* Find(const std::string& key, const std::string& language) const;

  // The placeholders of a text in order of appearance ("{0} of {1}" -> {0, 1}); -1 for a brace
  // that does not open or close a placeholder of digits.
  static std::vector<int> Placeholders(std::string_view text);
  // `text` with every {n} replaced by args[n] ({n} without an argument stays as written).
  static std::string Format(std::string_view text, const std::vector<std::string>& args);

 private:
  std::string authored_;
  std::vector<std::string> languages_;  // the authored one first
  std::map<std::string, std::vector<std::string>> texts_;  // key -> text per language, in languages_ order
};

}  // namespace plat::gui
