/*
 * Loads typed tables from JSON sheet files and finds their rows by integer key. Load asks the
 * source for each table's file, ParseSheet checks it against the schema and turns it into records,
 * and the table's own functions build the sheet and its rows from them. Find then reads the index
 * that Load filled for each table. Mistakes in the data throw DataError naming the file, and the
 * row and field where there is one, while asking a record for a wrong column or kind throws
 * std::logic_error.
 */
#include "platform/sheets/sheets.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/engine/fatal.h"
#include "platform/engine/resources.h"

namespace plat {

using nlohmann::json;

namespace {

// Parser messages quote the input they stopped at, which may hold control bytes or newlines; an
// error must stay one printable line.
std::string OneLine(std::string_view s) {
  std::string out;
  // The unsigned type matters: as signed char, the bytes of non-ASCII UTF-8 text would be negative
  // and turn into spaces.
  for (unsigned char c : s) out += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
  return out;
}

std::string Num(double v) {
  // Whole values print as plain integers. The size limit keeps infinity and huge values away from
  // the cast, which is undefined for them.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return fmt::format("{}", static_cast<long long>(v));
  return fmt::format("{}", v);
}

std::string TypeName(const json& v) {
  if (v.is_number_integer()) return "the integer " + v.dump();
  if (v.is_number_float()) return "the number " + v.dump();
  if (v.is_string()) return "a text";
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_null()) return "null";
  if (v.is_array()) return "an array";
  return "an object";
}

// The value as a 32-bit integer when it is a JSON integer in range.
std::optional<int> AsInt32(const json& v) {
  // Tested first because is_number_integer is also true for unsigned values. Read as a signed
  // 64-bit number, 18446744073709551615 would become -1 and pass the range test.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(i);
  }
  return std::nullopt;
}

// Call only after InRange has returned false: that proves at least one bound is set, and the last
// line relies on it.
std::string RangeText(const SheetColumn& c) {
  if (c.min && c.max) return "outside " + Num(*c.min) + ".." + Num(*c.max);
  if (c.min) return "below " + Num(*c.min);
  return "above " + Num(*c.max);
}
// Both bounds are inclusive, and a bound that is not set does not limit the value.
bool InRange(const SheetColumn& c, double v) { return !(c.min && v < *c.min) && !(c.max && v > *c.max); }

// Reads one column of one row, or says what is wrong with it.
std::variant<SheetRecord::Value, std::string> ReadColumn(const SheetColumn& c, const json& v) {
  switch (c.kind) {
    case ColumnKind::Int: {
      auto i = AsInt32(v);
      if (!i) return "expected a 32-bit integer, found " + TypeName(v);
      if (!InRange(c, *i)) return Num(*i) + " is " + RangeText(c);
      return SheetRecord::Value(*i);
    }
    case ColumnKind::Float: {
      if (!v.is_number()) return "expected a number, found " + TypeName(v);
      double d = v.get<double>();
      auto f = static_cast<float>(d);
      // Both forms are tested because 1e39 is finite as a double but too large for a float.
      if (!std::isfinite(d) || !std::isfinite(f)) return v.dump() + " does not fit a 32-bit float";
      if (!InRange(c, f)) return Num(f) + " is " + RangeText(c);
      return SheetRecord::Value(f);
    }
    case ColumnKind::IntArray: {
      if (!v.is_array()) return "expected an array of integers, found " + TypeName(v);
      std::vector<int> out;
      out.reserve(v.size());
      // Element numbers in messages count from 0, while rows count from 1. The column's range
      // applies to each element, and an empty array is accepted.
      for (std::size_t k = 0; k < v.size(); ++k) {
        auto i = AsInt32(v[k]);
        if (!i) return fmt::format("element {} is {}, expected a 32-bit integer", k, TypeName(v[k]));
        if (!InRange(c, *i)) return fmt::format("element {} is {}, {}", k, *i, RangeText(c));
        out.push_back(*i);
      }
      return SheetRecord::Value(std::move(out));
    }
  }
  return "unknown column kind";
}

}  // namespace

// ---- SheetRecord

const SheetRecord::Value& SheetRecord::Find(std::string_view column) const {
  // A linear search by name; the returned reference points into this record and lives no longer
  // than it does.
  for (auto& [name, v] : values_)
    if (name == column) return v;
  throw std::logic_error("sheet record has no column '" + std::string(column) + "'");
}

template <class T>
static const T& Expect(const SheetRecord::Value& v, std::string_view column) {
  // The kind must match exactly: reading an Int column through Float throws instead of converting.
  if (auto* p = std::get_if<T>(&v)) return *p;
  throw std::logic_error("sheet column '" + std::string(column) + "' read as the wrong kind");
}

int SheetRecord::Int(std::string_view column) const { return Expect<int>(Find(column), column); }
float SheetRecord::Float(std::string_view column) const { return Expect<float>(Find(column), column); }
const std::vector<int>& SheetRecord::IntArray(std::string_view column) const {
  return Expect<std::vector<int>>(Find(column), column);
}

// ---- Source

SheetSource ResourceSheetSource() {
  // A path that does not resolve gives nullopt, which Load reports. The resolved path becomes the
  // file's name, so parse errors point to the actual file.
  return [](const std::string& resourcePath) -> std::optional<SheetFile> {
    auto path = ResolveResource(resourcePath, ".json");
    if (!path) return std::nullopt;
    return SheetFile{*path, ReadDataFile(*path)};
  };
}

// ---- Parsing

std::vector<SheetRecord> SheetLoader::ParseSheet(const SheetFile& file, const SheetSchema& schema, int requiredKeys) {
  // Returns the error instead of throwing it, so each use reads as a throw and visibly ends the
  // flow.
  auto fail = [&](const std::string& what) { return DataError(file.name + ": " + what); };

  json doc;
  try {
    doc = json::parse(file.text);
  } catch (const json::exception& e) {
    throw fail("not valid JSON (" + OneLine(e.what()) + ")");
  }
  if (!doc.is_object()) throw fail("expected an object with \"sheet\" and \"rows\", found " + TypeName(doc));
  for (auto& [k, v] : doc.items())
    if (k != "sheet" && k != "rows") throw fail("unexpected member \"" + OneLine(k) + "\" (only \"sheet\" and \"rows\")");
  if (!doc.contains("sheet") || !doc["sheet"].is_string()) throw fail("member \"sheet\" must be the text \"" + schema.rowType + "\"");
  // Catches a file that holds another table's data, before its columns give less helpful errors.
  if (doc["sheet"].get<std::string>() != schema.rowType)
    throw fail("this is the sheet \"" + OneLine(doc["sheet"].get<std::string>()) + "\", expected \"" + schema.rowType + "\"");
  if (!doc.contains("rows") || !doc["rows"].is_array()) throw fail("member \"rows\" must be an array of row objects");

  const json& rows = doc["rows"];
  std::vector<SheetRecord> records;
  records.reserve(rows.size());
  std::unordered_map<int, std::size_t> firstRowOfKey;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const json& row = rows[r];
    std::string label = fmt::format("row {}", r + 1);
    if (!row.is_object()) throw fail(label + ": expected an object, found " + TypeName(row));
    // Adds the key to the label if it can be read, as in "row 3 (id 12)" for a key column named
    // id. A missing or bad key is passed over here and reported by the column loop below.
    if (auto it = row.find(schema.keyColumn); it != row.end())
      if (auto key = AsInt32(*it)) label += fmt::format(" ({} {})", schema.keyColumn, *key);
    auto failField = [&](const std::string& field, const std::string& what) {
      return fail(label + ": field '" + OneLine(field) + "': " + what);
    };

    for (auto& [k, v] : row.items()) {
      bool known = false;
      // Unknown fields are refused, so a misspelled column name is reported as such and not as a
      // missing column.
      for (auto& c : schema.columns) known = known || c.name == k;
      if (!known) throw failField(k, "not a column of " + schema.rowType);
    }
    SheetRecord rec;
    for (auto& c : schema.columns) {
      auto it = row.find(c.name);
      // Each column of the schema is required; there are no default values.
      if (it == row.end()) throw failField(c.name, "missing");
      auto value = ReadColumn(c, *it);
      if (auto* err = std::get_if<std::string>(&value)) throw failField(c.name, *err);
      rec.Set(c.name, std::get<SheetRecord::Value>(std::move(value)));
    }
    // Checks run once the record is complete, so one check can compare several columns.
    for (auto& check : schema.checks)
      if (auto err = check(rec)) throw failField(err->field, err->message);

    int key = rec.Int(schema.keyColumn);
    // Stores the zero-based row, hence the + 1 in the message. If rows 2 and 5 both use key 7, the
    // error is raised on row 5 and names row 2 as the first.
    auto [it, fresh] = firstRowOfKey.emplace(key, r);
    if (!fresh) throw failField(schema.keyColumn, fmt::format("duplicate key {} (first used in row {})", key, it->second + 1));
    records.push_back(std::move(rec));
  }
  // With requiredKeys 3 and the keys 1, 2 and 5, this fails at 3. Keys above the limit are
  // allowed, and 0 turns the test off.
  for (int k = 1; k <= requiredKeys; ++k)
    if (!firstRowOfKey.count(k))
      throw fail(fmt::format("field '{}': no row has {} {} (every {} from 1 to {} is needed)", schema.keyColumn,
                       schema.keyColumn, k, schema.keyColumn, requiredKeys));
  return records;
}

// ---- Loader

SheetLoader::SheetLoader(SheetSource source) : source_(std::move(source)) {}

void SheetLoader::Load() {
  // Build everything aside first so a failing table leaves the previous state intact.
  std::vector<std::unique_ptr<Sheet>> sheets;
  std::vector<std::unordered_map<int, std::shared_ptr<const SheetRow>>> indexes;
  // Entry i of sheets and indexes belongs to tables_[i]; the final loop relies on this order.
  for (auto& t : tables_) {
    auto file = source_(t.path);
    if (!file) {
      throw DataError(t.path + ".json: sheet file is missing or unreadable (assets folder " + AssetsDir() + ")");
    }
    auto records = ParseSheet(*file, t.schema, t.requiredKeys);
    auto sheet = t.makeSheet();
    std::vector<std::shared_ptr<const SheetRow>> rows;
    rows.reserve(records.size());
    for (auto& rec : records) {
      rows.push_back(t.makeRow(rec));
      // The sheet and the index share the same row object, so a lookup by key and a walk over the
      // sheet see the same data.
      sheet->AddData(rows.back());
    }
    // Called after the last AddData, so the sheet already holds all its rows.
    sheet->OnAfterSerialized();
    std::unordered_map<int, std::shared_ptr<const SheetRow>> index;
    // rows[i] was made from records[i], and ParseSheet has refused duplicate keys, so emplace
    // drops nothing.
    for (std::size_t i = 0; i < rows.size(); ++i) index.emplace(records[i].Int(t.schema.keyColumn), rows[i]);
    sheets.push_back(std::move(sheet));
    indexes.push_back(std::move(index));
  }
  // Reached only when each table has been read and built. A failed reload therefore keeps the old
  // sheets and indexes, and loaded_ keeps its value.
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    tables_[i].sheet = std::move(sheets[i]);
    tables_[i].index = std::move(indexes[i]);
  }
  loaded_ = true;
}

// Returns null for an unknown row type, an unknown key, or before the first successful Load. Only
// the first table with the row type is searched.
std::shared_ptr<const SheetRow> SheetLoader::Find(std::type_index rowType, int key) const {
  for (auto& t : tables_) {
    if (t.rowType != rowType) continue;
    auto it = t.index.find(key);
    return it == t.index.end() ? nullptr : it->second;
  }
  return nullptr;
}

}  // namespace plat
