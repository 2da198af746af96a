// Resources by path, as the game names them ("Blueprints/Short/Rope2/7", "Lumo/MainPanel",
// "Materials/Rope/Rope3", "Prefabs/Hint"). A path maps to a file under the assets folder; the
// loader tries the path as given and then with the extension it is asked for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The assets folder: set at start-up (defaults to the source tree's assets/, or $SNARLIX_ASSETS).
void SetAssetsDir(std::string dir);
const std::string& AssetsDir();

// Resolves "Prefabs/Hint" + ".json" to an existing file, or nullopt. Paths are relative to the
// assets folder; absolute paths and ".." components are refused.
std::optional<std::string> ResolveResource(std::string_view path, std::string_view extension = "");

// No file the game reads whole may be larger: a huge file (or an endless one, /dev/zero) would
// otherwise take all memory before its parser could say it is bad.
inline constexpr std::size_t kMaxReadFileBytes = std::size_t{64} << 20;

// Reads a whole file as bytes, or nullopt when it cannot be read or is larger than
// kMaxReadFileBytes; `whyNot` (when given) then says which, in words for a message.
std::optional<std::string> ReadFile(const std::string& fsPath, std::string* whyNot = nullptr);
// ReadFile for data files: throws DataError "<path>: <why not>".
std::string ReadDataFile(const std::string& fsPath);

// A whole file mapped read-only for as long as this lives (large files read here and there,
// such as the font: only the pages touched are ever read). Where mapping is not possible the
// bytes are read instead.
class MappedFile {
 public:
  static std::optional<MappedFile> Open(const std::string& fsPath);
  MappedFile(MappedFile&& o) noexcept;
  MappedFile& operator=(MappedFile&& o) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::string_view Bytes() const { return map_ ? std::string_view(static_cast<const char*>(map_), size_) : std::string_view(copy_); }

 private:
  MappedFile() = default;
  void* map_ = nullptr;
  std::size_t size_ = 0;
  std::string copy_;  // when not mapped
};
// Reads a resource (ResolveResource + ReadFile).
std::optional<std::string> ReadResource(std::string_view path, std::string_view extension = "");

}  // namespace plat
