#include "platform/prefs/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <random>
#include <vector>

#include "platform/engine/log.h"

namespace fs = std::filesystem;
using plat::PrefStore;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "snarlix-prefs-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
};

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs SQL on a file directly, as another program (or an older file) would have left it.
void RunSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) out.push_back(e.path());
  return out;
}

// A writer killed at a random moment. `writes` runs in a child process and calls `confirm(i)` after
// each write it saw return; the parent takes between 1 and `mostBefore` confirmations (none when
// it is 0), waits up to `mostDelay` microseconds more and kills the child with SIGKILL. The confirmations it sent, or
// none (with the failure) when the child failed a write or stopped by itself.
std::optional<std::vector<int>> KillWriterMidway(std::mt19937& rng, std::size_t mostBefore, useconds_t mostDelay,
                                                 const std::function<void(const std::function<void(int)>&)>& writes) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "no pipe";
    return std::nullopt;
  }
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "no fork";
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    writes([&](int i) {
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
    });
    _exit(0);
  }
  close(fds[1]);
  std::vector<int> confirmed;
  auto readOne = [&] {
    int v;
    if (read(fds[0], &v, sizeof v) != sizeof v) return false;
    confirmed.push_back(v);
    return true;
  };
  const std::size_t before = mostBefore == 0 ? 0 : std::uniform_int_distribution<std::size_t>(1, mostBefore)(rng);
  while (confirmed.size() < before && readOne()) {
  }
  usleep(std::uniform_int_distribution<useconds_t>(0, mostDelay)(rng));
  kill(pid, SIGKILL);
  while (readOne()) {
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFSIGNALED(status)) {
    ADD_FAILURE() << "the writer stopped by itself, status " << status;
    return std::nullopt;
  }
  if (confirmed.size() < before) {
    ADD_FAILURE() << "the writer confirmed " << confirmed.size() << " writes before its end";
    return std::nullopt;
  }
  return confirmed;
}

}  // namespace

TEST(PrefStore, ValuesDefaultsAndKindsSurviveReopen) {
  TempDir dir;
  // Keys and values that would change a statement pasted together from text.
  const std::string nastyKey = "k'); DROP TABLE prefs; --";
  const std::string nastyValue = "v\"'; DELETE FROM prefs; \xe8\xbf\x9b\xe5\x85\xa5\xe5\x90\x8e\xe5\x8f\xb0";
  {
    PrefStore store(dir.str());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("golds", 7), 7);
    EXPECT_EQ(store.GetString("challengeScore1", "0"), "0");
    EXPECT_FALSE(store.HasKey("golds"));

    EXPECT_TRUE(store.SetInt("golds", -2147483647 - 1));
    EXPECT_TRUE(store.SetString(nastyKey, nastyValue));
    EXPECT_TRUE(store.SetInt("gone", 3));
    EXPECT_TRUE(store.DeleteKey("gone"));
    EXPECT_TRUE(store.DeleteKey("never-there"));
    // One namespace across kinds: a text replaces an integer and reads as no integer.
    EXPECT_TRUE(store.SetInt("both", 5));
    EXPECT_TRUE(store.SetString("both", "five"));
    EXPECT_EQ(store.GetInt("both", -1), -1);
  }
  PrefStore again(dir.str());
  EXPECT_EQ(again.GetInt("golds", 0), -2147483647 - 1);
  EXPECT_EQ(again.GetString(nastyKey), nastyValue);
  EXPECT_FALSE(again.HasKey("gone"));
  EXPECT_EQ(again.GetString("both"), "five");
  EXPECT_EQ(again.GetInt("both", 9), 9);
  EXPECT_EQ(again.GetString("golds", "none"), "none");  // an integer is not a text
}

TEST(PrefStore, ReportsEveryWrite) {
  TempDir dir;
  PrefStore store(dir.str());
  std::vector<std::string> keys;
  plat::Connection reporting = store.OnWrite.Connect([&](const std::string& k) {
    keys.push_back(k + "=" + std::to_string(store.GetInt(k, -1)));  // the value is in place
  });
  store.SetInt("golds", 3);
  store.SetString("click1", "x");
  store.DeleteKey("golds");
  EXPECT_EQ(keys, (std::vector<std::string>{"golds=3", "click1=-1", "golds=-1"}));
}

TEST(PrefStore, CurrentIsTheLatestOpenStore) {
  TempDir a, b;
  EXPECT_FALSE(PrefStore::HasCurrent());
  EXPECT_THROW(PrefStore::Current(), std::logic_error);
  {
    PrefStore first(a.str());
    EXPECT_EQ(&PrefStore::Current(), &first);
    {
      auto second = PrefStore::Open(b.str());
      EXPECT_EQ(&PrefStore::Current(), second.get());
    }
    EXPECT_EQ(&PrefStore::Current(), &first);
  }
  EXPECT_FALSE(PrefStore::HasCurrent());
}

TEST(PrefStore, DefaultDirFollowsXdgDataHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(PrefStore::DefaultDir(), "/data/home/snarlix");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(PrefStore::DefaultDir(), std::string(std::getenv("HOME")) + "/.local/share/snarlix");
  if (oldXdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

// A writer killed at any moment has every write it saw return on disk. The child reports each
// returned write through a pipe; the parent kills it at a random point and reopens the file.
TEST(PrefStore, KilledWriterLosesNoReturnedWrite) {
  TempDir dir;
  std::mt19937 rng(20261222);
  for (int round = 0; round < 6; ++round) {
    const int base = round * 1000000;
    auto confirmed = KillWriterMidway(rng, 30, 4000, [&](const std::function<void(int)>& confirm) {
      PrefStore store(dir.str());
      for (int i = base; i < base + 100000; ++i) {
        bool ok = (i % 2) ? store.SetString("s" + std::to_string(i), "text " + std::to_string(i))
                          : store.SetInt("w" + std::to_string(i), i);
        if (!ok) _exit(3);
        confirm(i);
      }
    });
    ASSERT_TRUE(confirmed) << "round " << round;

    PrefStore store(dir.str());
    ASSERT_TRUE(store.IsPersistent());
    for (int i : *confirmed) {
      if (i % 2) ASSERT_EQ(store.GetString("s" + std::to_string(i)), "text " + std::to_string(i)) << "round " << round;
      else ASSERT_EQ(store.GetInt("w" + std::to_string(i), -1), i) << "round " << round;
    }
  }
}

// Whatever sits at the path, the store opens, moves the bad file aside with one log line and
// starts fresh; a later start finds the new values.
TEST(PrefStore, DamagedOrForeignFileIsMovedAsideAndStartsFresh) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
  };
  auto validStore = [](const fs::path& file) {
    PrefStore s(file.parent_path().string());
    for (int i = 0; i < 200; ++i) s.SetString("key" + std::to_string(i), std::string(100, 'x'));
  };
  const Case cases[] = {
      {"text file", [](const fs::path& f) { WriteBytes(f, "golds=100\ncurrLevel=3\n"); }},
      {"random bytes",
       [](const fs::path& f) {
         std::string junk(8192, '\0');
         std::mt19937 r(7);
         for (auto& c : junk) c = static_cast<char>(r());
         WriteBytes(f, junk);
       }},
      {"bad header",
       [&](const fs::path& f) {
         validStore(f);
         auto bytes = ReadBytes(f);
         bytes.replace(0, 6, "SQLITE");
         WriteBytes(f, bytes);
       }},
      {"bad page size",
       [&](const fs::path& f) {
         validStore(f);
         auto bytes = ReadBytes(f);
         bytes[16] = 0x03;  // page size 0x0301 is not a power of two
         bytes[17] = 0x01;
         WriteBytes(f, bytes);
       }},
      {"corrupt pages",
       [&](const fs::path& f) {
         validStore(f);
         auto bytes = ReadBytes(f);
         ASSERT_GT(bytes.size(), 8192u);
         for (std::size_t i = 4096; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);
         WriteBytes(f, bytes);
       }},
      {"an integrity check that fails over several lines",
       [&](const fs::path& f) {
         validStore(f);
         auto bytes = ReadBytes(f);
         bytes[4096 + 1] ^= 0x5a;  // the table's root page: its free-space chain points nowhere
         WriteBytes(f, bytes);
       }},
      {"another program's database", [](const fs::path& f) { RunSql(f, "CREATE TABLE notes(id INTEGER, body TEXT);"); }},
      {"our id, other layout",
       [](const fs::path& f) { RunSql(f, "CREATE TABLE prefs(k TEXT, v TEXT); PRAGMA application_id = 1397641816;"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path / "prefs.db";
    c.spoil(file);
    ASSERT_TRUE(fs::exists(file));
    {
      plat::ScopedLogCapture log;
      PrefStore store(dir.str());
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_FALSE(store.HasKey("key1"));
      EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 1) << log.Text();
      EXPECT_TRUE(log.Contains("moved it to")) << log.Text();
      EXPECT_TRUE(store.SetInt("golds", 12));
    }
    EXPECT_EQ(MovedAside(dir.path).size(), 1u);
    plat::ScopedLogCapture log;
    PrefStore reopened(dir.str());
    EXPECT_EQ(reopened.GetInt("golds"), 12);
    EXPECT_EQ(log.Text(), "");
  }
}

// A database of another program is moved aside exactly as it was: the store decides it is not
// ours before it switches anything (WAL mode rewrites the header and adds companion files).
TEST(PrefStore, AForeignDatabaseIsMovedAsideUntouched) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.db";
  RunSql(file, "CREATE TABLE notes(id INTEGER, body TEXT); INSERT INTO notes VALUES(1, 'theirs');");
  const std::string before = ReadBytes(file);
  {
    plat::ScopedLogCapture log;
    PrefStore store(dir.str());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_TRUE(log.Contains("it belongs to another program")) << log.Text();
  }
  auto moved = MovedAside(dir.path);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_TRUE(ReadBytes(moved[0]) == before) << "the foreign file was changed";
  EXPECT_FALSE(fs::exists(moved[0].string() + "-wal"));
  EXPECT_FALSE(fs::exists(moved[0].string() + "-shm"));
}

// A file another program holds locked may be perfectly good: it is waited for briefly, and then
// left alone rather than moved aside.
TEST(PrefStore, ALockedFileIsNeverMovedAside) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.db";
  RunSql(file,
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
         "PRAGMA application_id = 1397641816; INSERT INTO prefs VALUES('golds', 31);");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    plat::ScopedLogCapture log;
    PrefStore store(dir.str());
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(log.Contains("leaving it as it is")) << log.Text();
  }
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_TRUE(MovedAside(dir.path).empty());
  PrefStore store(dir.str());
  EXPECT_EQ(store.GetInt("golds"), 31);
}

TEST(PrefStore, EmptyFileIsAFreshStoreNotDamage) {
  TempDir dir;
  WriteBytes(dir.path / "prefs.db", "");
  plat::ScopedLogCapture log;
  PrefStore store(dir.str());
  EXPECT_TRUE(store.SetInt("keys", 1));
  EXPECT_TRUE(MovedAside(dir.path).empty());
  EXPECT_EQ(log.Text(), "");
}

TEST(PrefStore, UnusableFolderKeepsValuesInMemoryWithALogLine) {
  TempDir dir;
  WriteBytes(dir.path / "not-a-folder", "x");
  plat::ScopedLogCapture log;
  PrefStore store((dir.path / "not-a-folder" / "snarlix").string());
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_TRUE(log.Contains("will not be saved")) << log.Text();
  EXPECT_FALSE(store.SetInt("golds", 40));
  EXPECT_EQ(store.GetInt("golds"), 40);
}

namespace {

// What another connection sees on disk right now (nullopt for no row).
std::optional<std::string> OnDisk(const fs::path& file, const char* key) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return std::nullopt;
  sqlite3_stmt* st = nullptr;
  std::optional<std::string> out;
  sqlite3_prepare_v2(db, "SELECT CAST(value AS TEXT) FROM prefs WHERE key = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

}  // namespace

TEST(PrefStoreTransaction, HoldsChangesUntilCommitThenWritesThemTogether) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.db";
  PrefStore store(dir.str());
  store.SetInt("currLevel", 9);
  store.SetInt("stale", 1);
  std::vector<std::string> reported;
  plat::Connection reporting = store.OnWrite.Connect([&](const std::string& k) { reported.push_back(k); });
  {
    PrefStore::Transaction tx(store);
    EXPECT_TRUE(store.SetInt("currLevel", 10));
    EXPECT_TRUE(store.SetInt("playerLevel", 10));
    EXPECT_TRUE(store.SetString("challengeScore1", "00:18"));
    EXPECT_TRUE(store.DeleteKey("stale"));
    EXPECT_TRUE(store.SetInt("currLevel", 11));  // the last change of a key wins
    // The game reads its own step back at once; the disk and the listeners wait for the commit.
    EXPECT_EQ(store.GetInt("currLevel"), 11);
    EXPECT_FALSE(store.HasKey("stale"));
    EXPECT_EQ(OnDisk(file, "currLevel"), "9");
    EXPECT_EQ(OnDisk(file, "playerLevel"), std::nullopt);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(tx.Commit());
    EXPECT_EQ(OnDisk(file, "currLevel"), "11");
    EXPECT_EQ(OnDisk(file, "playerLevel"), "10");
    EXPECT_EQ(OnDisk(file, "stale"), std::nullopt);
  }
  EXPECT_EQ(reported, (std::vector<std::string>{"currLevel", "playerLevel", "challengeScore1", "stale"}));
  // Plain setters are immediate again once the transaction is over.
  store.SetInt("golds", 5);
  EXPECT_EQ(OnDisk(file, "golds"), "5");
  PrefStore again(dir.str());
  EXPECT_EQ(again.GetInt("currLevel"), 11);
  EXPECT_EQ(again.GetString("challengeScore1"), "00:18");
}

// The first start's held writes: in memory and reported at once, nothing on disk until the
// release, then one whole save (a step inside still all or nothing, the last change of a key
// winning), with no file left beside it.
TEST(PrefStore, AFirstStartsWritesMakeTheSaveWholeAtTheRelease) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.db";
  PrefStore store(dir.str());
  ASSERT_TRUE(store.Fresh());
  store.HoldWrites();
  std::vector<std::string> reported;
  plat::Connection reporting = store.OnWrite.Connect([&](const std::string& k) { reported.push_back(k); });
  EXPECT_TRUE(store.SetInt("colourSafe", 1));
  {
    PrefStore::Transaction step(store);
    store.SetInt("Gang0", 1);
    store.SetInt("pin0", 1);
    EXPECT_TRUE(step.Commit());
  }
  {
    PrefStore::Transaction abandoned(store);  // a step that stopped half-way: only it is dropped
    store.SetInt("golds", 500);
  }
  EXPECT_TRUE(store.SetString("note", "first"));
  EXPECT_TRUE(store.DeleteKey("note"));
  EXPECT_TRUE(store.SetInt("fristLogin", 1));
  EXPECT_EQ(store.GetInt("pin0"), 1);
  EXPECT_EQ(reported, (std::vector<std::string>{"colourSafe", "Gang0", "pin0", "note", "note", "fristLogin"}));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(store.ReleaseWrites());
  EXPECT_FALSE(store.Fresh());
  EXPECT_EQ(OnDisk(file, "pin0"), "1");
  EXPECT_TRUE(store.SetInt("keys", 2));  // plain setters are durable at once again
  EXPECT_EQ(OnDisk(file, "keys"), "2");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"prefs.db", "prefs.db-shm", "prefs.db-wal"}));
  PrefStore again(dir.str());
  EXPECT_FALSE(again.Fresh());
  EXPECT_EQ(again.GetInt("colourSafe"), 1);
  EXPECT_EQ(again.GetInt("Gang0"), 1);
  EXPECT_EQ(again.GetInt("fristLogin"), 1);
  EXPECT_EQ(again.GetInt("keys"), 2);
  EXPECT_FALSE(again.HasKey("golds"));
  EXPECT_FALSE(again.HasKey("note"));
}

// A first start killed at any moment leaves either no save or all of it: never a file the next
// start would find damaged, nor part of the first values.
TEST(PrefStore, AFirstStartKilledAnywhereLeavesNoSaveOrAWholeOne) {
  std::mt19937 rng(20261224);
  int none = 0, whole = 0;
  for (int round = 0; round < 40; ++round) {
    TempDir dir;
    auto confirmed = KillWriterMidway(rng, 0, 12000, [&](const std::function<void(int)>& confirm) {
      PrefStore store(dir.str());
      store.HoldWrites();
      for (int i = 0; i < 6; ++i) store.SetInt("first" + std::to_string(i), i + 1);
      if (!store.ReleaseWrites()) _exit(3);
      confirm(1);
      for (;;) pause();
    });
    ASSERT_TRUE(confirmed) << "round " << round;
    plat::ScopedLogCapture log;
    PrefStore store(dir.str());
    EXPECT_EQ(log.Text(), "") << "round " << round;
    EXPECT_TRUE(MovedAside(dir.path).empty()) << "round " << round;
    if (store.Fresh()) {
      EXPECT_TRUE(confirmed->empty()) << "round " << round << ": a confirmed first save is missing";
      ++none;
      // The next first save clears what the killed one left beside its name.
      EXPECT_TRUE(store.SetInt("keys", 1));
      for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
      continue;
    }
    ++whole;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(store.GetInt("first" + std::to_string(i)), i + 1) << "round " << round;
  }
  RecordProperty("rounds_without_save", none);
  RecordProperty("rounds_with_whole_save", whole);
}

// A disk that refuses one change of the transaction keeps none of them, on disk or in memory.
TEST(PrefStoreTransaction, RefusedCommitLeavesDiskAndMemoryUntouched) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.db";
  PrefStore store(dir.str());
  store.SetInt("currLevel", 4);
  store.SetInt("playerLevel", 4);
  // Another program's trigger refuses the second write after the first one went through.
  RunSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  int reports = 0;
  plat::Connection reporting = store.OnWrite.Connect([&](const std::string&) { ++reports; });
  plat::ScopedLogCapture log;
  {
    PrefStore::Transaction tx(store);
    store.SetInt("currLevel", 5);
    store.SetInt("poison", 1);
    store.SetInt("playerLevel", 5);
    EXPECT_FALSE(tx.Commit());
  }
  EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 1) << log.Text();
  EXPECT_TRUE(log.Contains("none of them were kept")) << log.Text();
  EXPECT_EQ(store.GetInt("currLevel"), 4);
  EXPECT_EQ(store.GetInt("playerLevel"), 4);
  EXPECT_FALSE(store.HasKey("poison"));
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(OnDisk(file, "currLevel"), "4");
  // The store is still usable afterwards.
  EXPECT_TRUE(store.SetInt("golds", 3));
  EXPECT_EQ(OnDisk(file, "golds"), "3");
}

TEST(PrefStoreTransaction, NestedJoinsAndAnAbandonedStepKeepsNothing) {
  TempDir dir;
  PrefStore store(dir.str());
  {
    PrefStore::Transaction outer(store);
    store.SetInt("a", 1);
    {
      PrefStore::Transaction inner(store);
      store.SetInt("b", 2);
      EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(PrefStore(dir.str()).GetInt("b", -1), -1);  // only the outer commit writes
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(store.GetInt("b"), 2);

  // A handler that stops half-way (an exception through the step) leaves no half step behind.
  plat::ScopedLogCapture log;
  try {
    PrefStore::Transaction outer(store);
    store.SetInt("a", 10);
    {
      PrefStore::Transaction inner(store);
      store.SetInt("b", 20);
      throw std::runtime_error("window missing");
    }
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_EQ(store.GetInt("b"), 2);
  {
    PrefStore::Transaction outer(store);
    store.SetInt("a", 100);
    { PrefStore::Transaction inner(store); }  // gave up without committing
    EXPECT_FALSE(outer.Commit());
  }
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_TRUE(log.Contains("stopped half-way")) << log.Text();
  PrefStore again(dir.str());
  EXPECT_EQ(again.GetInt("a"), 1);
  EXPECT_EQ(again.GetInt("b"), 2);
}

TEST(PrefStoreTransaction, MemoryOnlyStoreKeepsTheStepForThisRun) {
  TempDir dir;
  WriteBytes(dir.path / "not-a-folder", "x");
  plat::ScopedLogCapture log;
  PrefStore store((dir.path / "not-a-folder" / "snarlix").string());
  PrefStore::Transaction tx(store);
  store.SetInt("currLevel", 2);
  store.SetInt("playerLevel", 2);
  EXPECT_FALSE(tx.Commit());  // not durable: there is no disk
  EXPECT_EQ(store.GetInt("currLevel"), 2);
  EXPECT_EQ(store.GetInt("playerLevel"), 2);
}

// A writer killed at any moment of a stream of two-value transactions leaves pairs that agree,
// and every pair it saw committed.
TEST(PrefStoreTransaction, KilledWriterNeverSplitsATransaction) {
  TempDir dir;
  std::mt19937 rng(20261224);
  for (int round = 0; round < 4; ++round) {
    auto confirmed = KillWriterMidway(rng, 40, 3000, [&](const std::function<void(int)>& confirm) {
      PrefStore store(dir.str());
      for (int i = store.GetInt("currLevel") + 1; i < 1000000; ++i) {
        PrefStore::Transaction tx(store);
        store.SetInt("currLevel", i);
        store.SetString("note", std::string(static_cast<std::size_t>(i % 500), 'n'));
        store.SetInt("playerLevel", i);
        if (!tx.Commit()) _exit(3);
        confirm(i);
      }
    });
    ASSERT_TRUE(confirmed) << "round " << round;

    PrefStore store(dir.str());
    const int level = store.GetInt("currLevel");
    EXPECT_EQ(store.GetInt("playerLevel"), level) << "round " << round;
    EXPECT_EQ(store.GetString("note").size(), static_cast<std::size_t>(level % 500)) << "round " << round;
    EXPECT_GE(level, confirmed->back()) << "round " << round;
  }
}
