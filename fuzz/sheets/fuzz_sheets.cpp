// Feeds arbitrary bytes to the level sheet loader as either table. The loader must either accept
// the text, and then every row keeps the promises the board relies on, or refuse it with one
// line naming the file; it must never crash, hang or leak.
//
// Input: byte 0 picks the table (bit 0) and how many leading keys are required (bits 1-2);
// the rest is the file text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rules/level_rows.h"
#include "platform/engine/fatal.h"
#include "platform/sheets/sheets.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

template <class Row>
void CheckBoardRow(const Row& r) {
  Require(r.level() >= 1);
  Require(r.ropeNumber() >= 2 && r.ropeNumber() <= 4);
  Require(r.levelConfig().size() >= static_cast<std::size_t>(r.ropeNumber()));
  for (int shape : r.levelConfig()) Require(shape >= 0);
}

template <class SheetT, class Row>
void Run(const std::string& text, int requiredKeys, void (*checkRow)(const Row&)) {
  const std::string name = "fuzz.json";
  plat::SheetLoader loader([&](const std::string&) { return std::optional<plat::SheetFile>({name, text}); });
  loader.Register<SheetT, Row>("fuzz", requiredKeys);
  try {
    loader.Load();
  } catch (const plat::DataError& e) {
    std::string msg = e.what();
    Require(msg.rfind(name + ": ", 0) == 0);
    for (unsigned char c : msg) Require(c >= 0x20 && c != 0x7f);
    Require(!loader.Loaded());
    return;
  }
  auto* sheet = loader.GetSheet<SheetT>();
  Require(sheet != nullptr);
  for (int i = 0; i < sheet->GetDataCount(); ++i) {
    const Row* row = sheet->GetData(i);
    Require(row != nullptr);
    checkRow(*row);
    Require(loader.template Get<Row>(row->level()).get() == row);
  }
  for (int k = 1; k <= requiredKeys; ++k) Require(loader.template Get<Row>(k) != nullptr);
}

void CheckLevel(const LevelsConfig& r) { CheckBoardRow(r); }
void CheckChallenge(const ChallengeLevelsConfig& r) {
  CheckBoardRow(r);
  Require(r.challengeType() == 0 || r.challengeType() == 1);
  Require(r.challengeType() != 0 || r.time() > 0);
  Require(r.challengeType() != 1 || r.steps() > 0);
  Require(r.cost() >= 0 && r.newresult() >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  int requiredKeys = (data[0] >> 1) & 3;
  if (data[0] & 1)
    Run<SnarlixConfig_ChallengeLevelsConfig_Sheet, ChallengeLevelsConfig>(text, requiredKeys, CheckChallenge);
  else
    Run<SnarlixConfig_LevelsConfig_Sheet, LevelsConfig>(text, requiredKeys, CheckLevel);
  return 0;
}
