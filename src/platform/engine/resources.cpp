/*
 * Finds files under the assets folder and loads them whole, either read into a string under a size
 * limit or mapped into memory. A resource name goes through ResolveResource to a real path and
 * then to ReadFile, which MappedFile::Open also falls back on. The folder is one process-wide
 * string, so a change affects later lookups only.
 */
#include "platform/engine/resources.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/engine/fatal.h"

namespace plat {

namespace fs = std::filesystem;

namespace {
// The default is worked out once, on the first call, so a later change of the environment variable
// has no effect. An empty variable counts as unset.
std::string& Dir() {
  static std::string dir = [] {
    if (const char* env = std::getenv("SNARLIX_ASSETS"); env && *env) return std::string(env);
    return std::string(SNARLIX_SOURCE_DIR) + "/assets";
  }();
  return dir;
}

// Compares whole path components: "a/../b" is refused, while a name such as "a..b" passes.
bool SafeRelative(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (auto& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}
}  // namespace

void SetAssetsDir(std::string dir) { Dir() = std::move(dir); }
const std::string& AssetsDir() { return Dir(); }

std::optional<std::string> ResolveResource(std::string_view path, std::string_view extension) {
  if (!SafeRelative(path)) return std::nullopt;
  fs::path base = fs::path(Dir()) / fs::path(path);
  std::error_code ec;
  // The name with the extension wins over the bare one. The extension is appended, not swapped in,
  // so "a.b" with ".json" looks for "a.b.json".
  if (!extension.empty()) {
    fs::path withExt = base;
    withExt += std::string(extension);
    if (fs::is_regular_file(withExt, ec)) return withExt.string();
  }
  if (fs::is_regular_file(base, ec)) return base.string();
  return std::nullopt;
}

std::optional<std::string> ReadFile(const std::string& fsPath, std::string* whyNot) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (whyNot) *whyNot = std::move(why);
    return std::nullopt;
  };
  const std::string tooLarge =
      "is larger than " + std::to_string(kMaxReadFileBytes >> 20) + " MiB, more than any data file may be";
  std::error_code ec;
  if (fs::is_directory(fsPath, ec)) return fail("is a folder, not a file");
  std::ifstream in(fsPath, std::ios::binary | std::ios::ate);
  if (!in) return fail("cannot be read");
  // One read of the file's size when it has one; a stream copy only for what has none (a pipe,
  // a device), in pieces, so that an endless one stops at the limit.
  const std::streamoff size = in.tellg();
  if (size > static_cast<std::streamoff>(kMaxReadFileBytes)) return fail(tooLarge);
  if (size > 0 && in.seekg(0)) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), size);
    // A short count means the file shrank after its size was taken, and a byte left over means it
    // grew.
    if (in.gcount() == size && in.peek() == std::char_traits<char>::eof()) return bytes;
    in.clear();  // the file changed under us: read it again as a stream
  }
  in.clear();
  in.seekg(0);
  std::string out;
  char buf[1 << 16];
  // The last read usually comes up short and fails, yet its bytes are in buf, so gcount() decides
  // whether to go on. 100000 bytes arrive as 65536 and then 34464.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    out.append(buf, static_cast<std::size_t>(in.gcount()));
    if (out.size() > kMaxReadFileBytes) return fail(tooLarge);
  }
  if (in.bad()) return fail("cannot be read");
  return out;
}

std::string ReadDataFile(const std::string& fsPath) {
  std::string why;
  auto bytes = ReadFile(fsPath, &why);
  if (!bytes) throw DataError(fsPath + ": " + why);
  return std::move(*bytes);
}

std::optional<MappedFile> MappedFile::Open(const std::string& fsPath) {
  MappedFile f;
  const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    // An empty file cannot be mapped, as mmap rejects a zero length; it goes to ReadFile below.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        f.map_ = p;
        f.size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
    // The mapping stays valid after its descriptor is closed.
    if (f.map_) return f;
  }
  auto bytes = ReadFile(fsPath);
  if (!bytes) return std::nullopt;
  f.copy_ = std::move(*bytes);
  return f;
}

// Clearing the source's pointer leaves one owner, so the region is unmapped once.
MappedFile::MappedFile(MappedFile&& o) noexcept
    : map_(std::exchange(o.map_, nullptr)), size_(std::exchange(o.size_, 0)), copy_(std::move(o.copy_)) {}

// Swapping hands this object's old mapping to `o`, whose destructor releases it.
MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
  std::swap(map_, o.map_);
  std::swap(size_, o.size_);
  std::swap(copy_, o.copy_);
  return *this;
}

MappedFile::~MappedFile() {
  if (map_) ::munmap(map_, size_);
}

std::optional<std::string> ReadResource(std::string_view path, std::string_view extension) {
  auto p = ResolveResource(path, extension);
  if (!p) return std::nullopt;
  return ReadFile(*p);
}

}  // namespace plat
