// The level data loader: generated tables ("sheets") stored as JSON, validated at load, filled
// into sheet objects and looked up by row type and integer key.
//
// ---- File format (what a generator must write) ------------------------------------------------
//
// One UTF-8 JSON file per table, found through the resource loader under assets/:
//   assets/Config/LevelsConfig.json            (normal levels, row type LevelsConfig)
//   assets/Config/ChallengeLevelsConfig.json   (challenge levels, row type ChallengeLevelsConfig)
//
// The file is one object with exactly two members:
//   {
//     "sheet": "LevelsConfig",
//     "rows": [
//       { "level": 1, "ropeNumber": 2, "levelConfig": [3, 5], "boxProgress": 20,
//         "giftProgress": 25, "newresult": 50, "type": 0 },
//       ...
//     ]
//   }
// "sheet" names the row type and must match the table the file is loaded as (so two swapped files
// are caught). "rows" is an array of row objects, kept in file order (order does not matter for
// lookups). Every row holds exactly the columns of its row type, no more, no fewer:
//
//   LevelsConfig                        ChallengeLevelsConfig
//   level         int  >= 1, key        level          int  >= 1, key
//   ropeNumber    int  2..4             ropeNumber     int  2..4
//   levelConfig   [int >= 0, ...]       levelConfig    [int >= 0, ...]
//                 length >= ropeNumber                 length >= ropeNumber
//   boxProgress   int  >= 0             newresult      int  >= 0
//   giftProgress  int  >= 0             challengeType  int  0 (time limit) or 1 (step limit)
//   newresult     int  >= 0             time           number >= 0; > 0 when challengeType is 0
//   type          int  (1 = long ropes, steps          int  >= 0;    > 0 when challengeType is 1
//                 anything else short)  type           int  (as in LevelsConfig)
//                                       cost           int  >= 0
//
// "int" means a JSON integer that fits in 32 bits (1.0 or "1" is refused); "number" is any finite
// JSON number that fits a 32-bit float. The key column `level` is unique within a file, and every
// key from 1 to the table's required count must be present (80 normal levels, 14 challenges);
// more rows are allowed. Anything else is a data error.
//
// ---- Errors -----------------------------------------------------------------------------------
//
// A bad file throws plat::DataError with one line naming the file, the row and the field:
//   ".../Config/LevelsConfig.json: row 3 (level 7): field 'ropeNumber': 5 is outside 2..4"
// Rows are counted from 1 in file order; the key is shown when it could be read.
//
// ---- Code side --------------------------------------------------------------------------------
//
// A row type derives from SheetRow and provides
//   static SheetSchema Schema();                                    // its columns and checks
//   static std::shared_ptr<const Row> FromRecord(const SheetRecord&); // from a validated record
// and a sheet type derives from Sheet. The loader only ever hands FromRecord a record that passed
// the schema, so FromRecord reads columns without checking them again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace plat {

// One row of a table. Rows are immutable once loaded; the hook runs once after the sheet is full.
class SheetRow {
 public:
  virtual ~SheetRow() = default;
  virtual void OnAfterSerialized() const {}
};

// The sheet contract: a table's rows in file order.
class Sheet {
 public:
  virtual ~Sheet() = default;
  // Appends the row; a row of another type is appended as none (nullptr).
  virtual void AddData(std::shared_ptr<const SheetRow> row) = 0;
  virtual int GetDataCount() const = 0;
  // Element `index`, 0-based; throws std::out_of_range outside 0..count-1.
  virtual const SheetRow* GetData(int index) const = 0;
  // Runs every row's hook, in order.
  virtual void OnAfterSerialized() const = 0;
};

// The usual sheet: a list of rows of one type. Sheet classes derive from this.
template <class Row>
class TypedSheet : public Sheet {
 public:
  std::vector<std::shared_ptr<const Row>> elements;

  void AddData(std::shared_ptr<const SheetRow> row) override {
    elements.push_back(std::dynamic_pointer_cast<const Row>(row));
  }
  int GetDataCount() const override { return static_cast<int>(elements.size()); }
  const Row* GetData(int index) const override {
    if (index < 0 || index >= GetDataCount()) throw std::out_of_range("sheet index " + std::to_string(index));
    return elements[static_cast<std::size_t>(index)].get();
  }
  void OnAfterSerialized() const override {
    for (auto& row : elements)
      if (row) row->OnAfterSerialized();
  }
};

enum class ColumnKind { Int, Float, IntArray };

struct SheetColumn {
  std::string name;
  ColumnKind kind = ColumnKind::Int;
  // Inclusive bounds of the value (Int, Float) or of every element (IntArray).
  std::optional<double> min, max;
};

// A check across columns, run after every column passed; returns the failing field and why.
struct SheetFieldError {
  std::string field;
  std::string message;
};
class SheetRecord;
using SheetRowCheck = std::function<std::optional<SheetFieldError>(const SheetRecord&)>;

struct SheetSchema {
  std::string rowType;           // the "sheet" name in the file
  std::string keyColumn = "level";  // an Int column
  std::vector<SheetColumn> columns;
  std::vector<SheetRowCheck> checks;
};

// One validated row, column by column. Asking for a column the schema does not have, or with the
// wrong kind, is a programming error (std::logic_error).
class SheetRecord {
 public:
  using Value = std::variant<int, float, std::vector<int>>;

  int Int(std::string_view column) const;
  float Float(std::string_view column) const;
  const std::vector<int>& IntArray(std::string_view column) const;

  void Set(std::string column, Value v) { values_.emplace_back(std::move(column), std::move(v)); }

 private:
  const Value& Find(std::string_view column) const;
  std::vector<std::pair<std::string, Value>> values_;
};

// A sheet file: the name used in messages (its path) and its bytes.
struct SheetFile {
  std::string name;
  std::string text;
};
// Finds the file of a table by resource path ("Config/LevelsConfig"); nullopt when missing.
using SheetSource = std::function<std::optional<SheetFile>(const std::string& resourcePath)>;
// The default source: the engine's resource loader (assets folder, ".json" added).
SheetSource ResourceSheetSource();

class SheetLoader {
 public:
  explicit SheetLoader(SheetSource source = ResourceSheetSource());

  // Declares a table: its resource path, and that keys 1..requiredKeys must all be present.
  template <class SheetT, class Row>
  void Register(std::string resourcePath, int requiredKeys = 0) {
    Table t;
    t.path = std::move(resourcePath);
    t.schema = Row::Schema();
    t.requiredKeys = requiredKeys;
    t.rowType = std::type_index(typeid(Row));
    t.sheetType = std::type_index(typeid(SheetT));
    t.makeSheet = [] { return std::unique_ptr<Sheet>(new SheetT()); };
    t.makeRow = [](const SheetRecord& r) { return std::shared_ptr<const SheetRow>(Row::FromRecord(r)); };
    tables_.push_back(std::move(t));
  }

  // Loads every registered table. On any error throws DataError and keeps what was loaded before.
  void Load();
  bool Loaded() const { return loaded_; }

  // The row of type Row whose key is `key`, or none (also when Row's table is not loaded).
  template <class Row>
  std::shared_ptr<const Row> Get(int key) const {
    auto row = Find(std::type_index(typeid(Row)), key);
    return std::static_pointer_cast<const Row>(row);
  }
  // The loaded sheet object, or nullptr.
  template <class SheetT>
  const SheetT* GetSheet() const {
    for (auto& t : tables_)
      if (t.sheetType == std::type_index(typeid(SheetT))) return static_cast<const SheetT*>(t.sheet.get());
    return nullptr;
  }

  // Parses and validates one file against a schema, giving the records in file order (the loader
  // uses it; the fuzz harness and tools call it directly).
  static std::vector<SheetRecord> ParseSheet(const SheetFile& file, const SheetSchema& schema, int requiredKeys);

 private:
  struct Table {
    std::string path;
    SheetSchema schema;
    int requiredKeys = 0;
    std::type_index rowType = typeid(void);
    std::type_index sheetType = typeid(void);
    std::function<std::unique_ptr<Sheet>()> makeSheet;
    std::function<std::shared_ptr<const SheetRow>(const SheetRecord&)> makeRow;
    std::unique_ptr<Sheet> sheet;
    std::unordered_map<int, std::shared_ptr<const SheetRow>> index;
  };
  std::shared_ptr<const SheetRow> Find(std::type_index rowType, int key) const;

  SheetSource source_;
  std::vector<Table> tables_;
  bool loaded_ = false;
};

}  // namespace plat
