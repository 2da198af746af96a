// The desktop's preference storage: one SQLite file, <dir>/prefs.db (see prefs.h).
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "platform/engine/datetime.h"
#include "platform/engine/log.h"
#include "platform/prefs/prefs_storage.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// "SNRX": marks the file as ours, so a database some other program left at our path is told
// apart from an empty one.
constexpr int kApplicationId = 0x534E5258;
constexpr int kSchemaVersion = 1;
// The table and the marks that make a file ours, as one script.
std::string SchemaSql() {
  return fmt::format(
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
      "PRAGMA application_id = {}; PRAGMA user_version = {};",
      kApplicationId, kSchemaVersion);
}

// Runs one statement that returns no rows we need; the error text, or nullopt on success.
std::optional<std::string> Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return std::nullopt;
  std::string msg = err ? err : sqlite3_errmsg(db);
  sqlite3_free(err);
  return msg;
}

// Why a file cannot serve as our store. Only `damaged` problems move the file aside: a busy or
// unreadable file (another instance holding a lock, a full or read-only disk) may be perfectly
// good, and renaming it would lose the player's progress.
struct Problem {
  std::string reason;
  bool damaged = true;
};

// The first column of every row of a query, as texts; a Problem when it fails.
std::variant<std::vector<std::string>, Problem> Column(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  std::vector<std::string> out;
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      out.emplace_back(t ? t : "");
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  std::string msg = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  if (rc == SQLITE_OK) return out;
  int primary = rc & 0xff;
  return Problem{msg, primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT};
}

// Why the open file cannot serve as our store (nullopt when it can). Also switches on WAL, which
// is the first statement that reads the file and so the one that notices a foreign header.
std::optional<Problem> ProblemWith(sqlite3* db, bool* fresh) {
  auto first = [&](const char* sql, std::vector<std::string>* rows) -> std::optional<Problem> {
    auto r = Column(db, sql);
    if (auto* p = std::get_if<Problem>(&r)) return *p;
    *rows = std::get<std::vector<std::string>>(std::move(r));
    return std::nullopt;
  };
  // Only reads until the file is known to be ours (or empty): a file another program left at our
  // path is moved aside exactly as it was, never switched to WAL or given companions first. The
  // first read is also the one that notices a header that is not SQLite's.
  std::vector<std::string> mode, check, appId, tables, columns;
  if (auto p = first("PRAGMA application_id", &appId)) return p;
  if (auto p = first("SELECT name FROM sqlite_schema WHERE type = 'table'", &tables)) return p;
  int id = appId.empty() ? 0 : std::atoi(appId[0].c_str());
  *fresh = id == 0 && tables.empty();
  if (!*fresh) {
    if (id != kApplicationId) return Problem{"it belongs to another program"};
    if (auto p = first("PRAGMA quick_check", &check)) return p;
    if (check.empty() || check[0] != "ok") return Problem{"integrity check failed: " + (check.empty() ? "" : check[0])};
    if (auto p = first("SELECT name FROM pragma_table_info('prefs') ORDER BY cid", &columns)) return p;
    if (columns != std::vector<std::string>{"key", "value"}) return Problem{"unexpected table layout"};
  }
  if (auto p = first("PRAGMA journal_mode=WAL", &mode)) return p;
  if (mode.empty() || mode[0] != "wal") return Problem{"cannot switch it to WAL mode", false};
  return std::nullopt;
}

// SQLite's messages (an integrity check's above all) may run over several lines; a notice is
// one line, so line breaks and other control characters become "; " and spaces.
std::string OneLine(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "; ";
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += ' ';
    else out += c;
  }
  return out;
}

std::string Stamp() {
  auto t = LocalNow();
  return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Renames the file and its WAL companions out of the way; the new name, or nullopt.
std::optional<std::string> MoveAside(const std::string& path) {
  std::error_code ec;
  std::string base = path + ".damaged-" + Stamp();
  std::string target = base;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) return std::nullopt;
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ec2;
    if (fs::exists(path + suffix, ec2)) fs::rename(path + suffix, target + suffix, ec2);
  }
  return target;
}

// A stored value as the store holds it: an int or a text; nullopt for any other type, or an
// integer outside int's range.
std::optional<PrefStorage::Value> StoredValue(sqlite3_stmt* st, int column) {
  switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: {
      sqlite3_int64 v = sqlite3_column_int64(st, column);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
      return static_cast<int>(v);
    }
    case SQLITE_TEXT:
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                         static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
    default:
      return std::nullopt;
  }
}

class SqliteStorage : public PrefStorage {
 public:
  explicit SqliteStorage(std::string path) : path_(std::move(path)) {}
  ~SqliteStorage() override { Close(); }
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  // Opens (repairing or starting fresh as prefs.h tells) and reads every row; false after a
  // log line when the file cannot serve.
  bool Open(Values& values);

  const std::string& Where() const override { return path_; }
  bool Write(std::string_view key, const Value* value) override;
  bool WriteAll(const std::vector<Change>& changes) override;

 private:
  bool Fresh() const override { return absent_; }

  // The steps of Open, each false after a log line (and with the file closed).
  bool OpenExisting(Values& values);
  bool OpenOrRecover();
  bool CreateSchema();
  bool MakeDurable();
  bool PrepareStatements();
  // The first save of the folder, holding `changes`; true when it is durable.
  bool CreateWith(const std::vector<Change>& changes);
  bool BuildFile(const std::string& file, const std::vector<Change>& changes);
  bool WriteEach(const std::vector<Change>& changes);
  void RemoveUnplacedBuilds() const;
  // A write after the file was lost (the first save could not be opened once made).
  bool Unusable(std::size_t count) {
    Log(fmt::format("Preferences: {} cannot be used; {} change(s) kept for this run only", path_, count));
    return false;
  }
  bool ReadAll(Values& values);
  // One statement, no log; the SQLite result code.
  int Step(std::string_view key, const Value* value);
  void Close();

  std::string path_;
  bool absent_ = false;  // no save yet: the first write makes it (CreateWith)
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
};

void SqliteStorage::Close() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  upsert_ = delete_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStorage::Open(Values& values) {
  // No save yet (a companion WAL without its file is odd enough for the ordinary careful path).
  std::error_code ec1, ec2;
  if (!fs::exists(path_, ec1) && !ec1 && !fs::exists(path_ + "-wal", ec2) && !ec2) {
    absent_ = true;
    return true;
  }
  return OpenExisting(values);
}

bool SqliteStorage::OpenExisting(Values& values) {
  return OpenOrRecover() && MakeDurable() && PrepareStatements() && ReadAll(values);
}

namespace {

// fsync of a file or a folder by name; false when it could not be done.
bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Puts `from` at `to` unless something is there already (then false with errno EEXIST). A hard
// link refuses to replace; a file system without links gets a plain rename.
bool PlaceNew(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// The folder's first save, made whole in one step: built beside its name without a single sync
// (nobody reads that file yet), synced once, linked into place and the folder synced. A kill at
// any moment leaves either no save or all of it, and the first start costs two syncs instead of
// the dozen that creating the file, switching it to WAL and committing each write one by one
// took. Any trouble on the way falls back to the ordinary path (the file made in place).
bool SqliteStorage::CreateWith(const std::vector<Change>& changes) {
  absent_ = false;
  const std::string fresh = path_ + ".new-" + std::to_string(::getpid());
  std::error_code ec;
  fs::remove(fresh, ec);
  const bool built = BuildFile(fresh, changes) && SyncPath(fresh, 0);
  if (!built || !PlaceNew(fresh, path_)) {
    fs::remove(fresh, ec);
    fs::remove(fresh + "-journal", ec);
    Values ignored;
    return OpenExisting(ignored) && WriteEach(changes);
  }
  SyncPath(fs::path(path_).parent_path().string(), O_DIRECTORY);
  RemoveUnplacedBuilds();
  Values ignored;
  return OpenExisting(ignored);
}

// What first starts killed before their save was placed left beside it. One still being built by
// another instance loses its name too, fails to place it and takes the ordinary path instead.
void SqliteStorage::RemoveUnplacedBuilds() const {
  const fs::path file(path_);
  const std::string prefix = file.filename().string() + ".new-";
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

bool SqliteStorage::BuildFile(const std::string& file, const std::vector<Change>& changes) {
  bool ok = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
            !Exec(db_, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF") &&
            !Exec(db_, ("BEGIN;" + SchemaSql()).c_str()) && PrepareStatements();
  for (const Change& c : changes)
    if (ok) ok = Step(c.key, c.value ? &*c.value : nullptr) == SQLITE_DONE;
  ok = ok && !Exec(db_, "COMMIT");
  // Switched to WAL here, so that opening it as the save writes nothing.
  if (ok) {
    auto r = Column(db_, "PRAGMA journal_mode=WAL");
    ok = std::holds_alternative<std::vector<std::string>>(r) && std::get<0>(r) == std::vector<std::string>{"wal"};
  }
  Close();
  return ok;
}

bool SqliteStorage::WriteEach(const std::vector<Change>& changes) {
  if (changes.size() == 1) return Write(changes[0].key, changes[0].value ? &*changes[0].value : nullptr);
  return WriteAll(changes);
}

// Opens the file as ours, making the table in a new one; a damaged or foreign file is moved aside
// once and a fresh one started in its place.
bool SqliteStorage::OpenOrRecover() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      Log(fmt::format("Preferences: cannot open {}: {}", path_, db_ ? sqlite3_errmsg(db_) : "out of memory"));
      Close();
      return false;
    }
    sqlite3_busy_timeout(db_, 1000);  // another instance briefly holding the file
    bool fresh = false;
    auto problem = ProblemWith(db_, &fresh);
    if (!problem) return !fresh || CreateSchema();
    Close();
    if (!problem->damaged) {
      Log(fmt::format("Preferences: cannot read {} ({}); leaving it as it is", path_, OneLine(problem->reason)));
      return false;
    }
    if (attempt == 1) return false;  // a file we just made is unusable: give up on the disk
    auto moved = MoveAside(path_);
    if (!moved) {
      Log(fmt::format("Preferences: {} is unusable ({}) and cannot be moved aside", path_, OneLine(problem->reason)));
      return false;
    }
    Log(fmt::format("Preferences: {} is damaged or not ours ({}); moved it to {} and starting fresh", path_,
                    OneLine(problem->reason), *moved));
  }
  return false;
}

bool SqliteStorage::CreateSchema() {
  auto err = Exec(db_, ("BEGIN;" + SchemaSql() + "COMMIT;").c_str());
  if (!err) return true;
  Log(fmt::format("Preferences: cannot create the table in {}: {}", path_, *err));
  Close();
  return false;
}

bool SqliteStorage::MakeDurable() {
  if (auto err = Exec(db_, "PRAGMA synchronous=FULL")) {
    Log(fmt::format("Preferences: {}: {}", path_, *err));
    Close();
    return false;
  }
  return true;
}

bool SqliteStorage::PrepareStatements() {
  const char* upsertSql = "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
  if (sqlite3_prepare_v2(db_, upsertSql, -1, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &delete_, nullptr) != SQLITE_OK) {
    Log(fmt::format("Preferences: {}: {}", path_, sqlite3_errmsg(db_)));
    Close();
    return false;
  }
  return true;
}

// Every row into the in-memory cache; a value of a type we never write is skipped and counted.
bool SqliteStorage::ReadAll(Values& values) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    Log(fmt::format("Preferences: {}: {}", path_, sqlite3_errmsg(db_)));
    Close();
    return false;
  }
  int skipped = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto* keyBytes = static_cast<const char*>(sqlite3_column_blob(st, 0));
    std::string key = keyBytes ? std::string(keyBytes, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) : "";
    if (auto value = StoredValue(st, 1)) values[key] = std::move(*value);
    else ++skipped;
  }
  sqlite3_finalize(st);
  if (skipped) Log(fmt::format("Preferences: ignored {} entries of {} that are neither an integer nor a text", skipped, path_));
  return true;
}

bool SqliteStorage::Write(std::string_view key, const Value* value) {
  if (absent_) return CreateWith({Change{std::string(key), value ? std::optional<Value>(*value) : std::nullopt}});
  if (!db_) return Unusable(1);
  int rc = Step(key, value);
  if (rc == SQLITE_DONE) return true;
  Log(fmt::format("Preferences: could not save \"{}\" to {}: {}", key, path_, sqlite3_errstr(rc)));
  return false;
}

bool SqliteStorage::WriteAll(const std::vector<Change>& changes) {
  if (absent_) return CreateWith(changes);
  if (!db_) return Unusable(changes.size());
  auto fail = [&](std::string_view what, int rc) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Log(fmt::format("Preferences: could not save {} changes together to {} ({}: {}); none of them were kept",
                    changes.size(), path_, what, sqlite3_errstr(rc)));
    return false;
  };
  // IMMEDIATE takes the write lock first, so a busy file fails here rather than half-way.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Log(fmt::format("Preferences: could not save {} changes together to {} ({}); none of them were kept",
                    changes.size(), path_, sqlite3_errstr(rc)));
    return false;
  }
  for (const Change& c : changes) {
    rc = Step(c.key, c.value ? &*c.value : nullptr);
    if (rc != SQLITE_DONE) return fail(fmt::format("\"{}\"", c.key), rc);
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("commit", rc);
  return true;
}

// One autocommit statement is one transaction; with WAL and synchronous=FULL the commit has been
// fsynced when sqlite3_step returns, which is what lets the setters promise durability.
int SqliteStorage::Step(std::string_view key, const Value* value) {
  sqlite3_stmt* st = value ? upsert_ : delete_;
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (value) {
    if (auto* i = std::get_if<int>(value)) {
      sqlite3_bind_int(st, 2, *i);
    } else {
      auto& s = std::get<std::string>(*value);
      sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
  }
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc;
}

}  // namespace

std::unique_ptr<PrefStorage> OpenPrefStorage(const std::string& dir, PrefStorage::Values& values) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    Log(fmt::format("Preferences: cannot create the folder {} ({}); progress will not be saved this run", dir,
                    ec.message()));
    return nullptr;
  }
  auto storage = std::make_unique<SqliteStorage>((fs::path(dir) / "prefs.db").string());
  if (!storage->Open(values)) {
    Log(fmt::format("Preferences: cannot use {}; progress will not be saved this run", storage->Where()));
    return nullptr;
  }
  return storage;
}

}  // namespace plat
