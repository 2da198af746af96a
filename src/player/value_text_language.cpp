/*
 * Fills the placeholder of the chosen template with Value.
 */
#include "player/value_text_language.h"

#include <vector>

#include "platform/scene/ui_components.h"

// Before Start m_text is still null, so only Value is stored; Start then shows it.
void ValueTextLanguage::SetValue(const std::string& value) {
  Value = value;
  changeTxt();
}

void ValueTextLanguage::changeTxt() {
  const std::string* str = ChosenText();
  doChange(str ? *str : m_DefaultTxt);
}

void ValueTextLanguage::doChange(const std::string& str) {
  if (str.empty() || !m_text) return;
  std::vector<std::string> pieces(1);
  for (char c : str) {
    if (c == '{' || c == '}') {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  // "Level {0} done" splits into "Level ", "0" and " done"; Value 7 gives "Level 7 done".
  if (pieces.size() > 2) m_text->text = pieces[0] + Value + pieces[2];
}
