// The registry of loaded packages and lookups by name, id and URL.
#include <algorithm>
#include <filesystem>

#include "platform/engine/fatal.h"
#include "platform/engine/resources.h"
#include "platform/gui/package.h"
#include "platform/gui/package_desc.h"

namespace plat::gui {

namespace fs = std::filesystem;

// --- Package

Package::Package() = default;
Package::~Package() = default;

const ImageItem* Package::GetImage(const std::string& name) const {
  auto it = images_.find(name);
  return it == images_.end() ? nullptr : it->second.get();
}

bool Package::HasComponent(const std::string& name) const { return components_.count(name) > 0; }

std::vector<std::string> Package::ComponentNames() const {
  std::vector<std::string> out;
  for (auto& [n, d] : components_) out.push_back(n);
  return out;
}

std::vector<std::string> Package::ImageNames() const {
  std::vector<std::string> out;
  for (auto& [n, d] : images_) out.push_back(n);
  return out;
}

// Looks the key up under the registry's current language. A key that Find cannot resolve throws
// DataError naming the package, so a caller gets formatted text or an exception, with no
// placeholder in between.
std::string Package::Text(const std::string& key, const std::vector<std::string>& args) const {
  const std::string* t = strings_.Find(key, registry_ ? registry_->Language() : std::string());
  if (!t) throw DataError("UI package " + name_ + " (" + id_ + "): no text \"" + key + "\" in its strings file");
  return StringTable::Format(*t, args);
}

// --- PackageRegistry

PackageRegistry::PackageRegistry() = default;
PackageRegistry::~PackageRegistry() = default;

// Matches by name, not by id. The new package takes the slot of the old one, which is destroyed
// here, so pointers and references obtained for that name before a reload must be fetched again.
Package& PackageRegistry::Register(std::unique_ptr<Package> p) {
  // A package of the same name loaded again replaces the older one (a reload).
  for (auto& old : packages_) {
    if (old->Name() == p->Name()) {
      old = std::move(p);
      return *old;
    }
  }
  packages_.push_back(std::move(p));
  return *packages_.back();
}

// The resource path doubles as the id. A path that is already registered returns the existing
// package without touching the disk, so calling this again does not reload it. The folder form
// wins over the flat one: for "ui/shop", ui/shop/package.json is tried before ui/shop.json.
Package& PackageRegistry::AddPackage(std::string_view resourcePath) {
  std::string id(resourcePath);
  if (auto* p = GetById(id)) return *p;
  std::string file;
  if (auto f = ResolveResource(id + "/package.json")) file = *f;
  else if (auto g = ResolveResource(id, ".json")) file = *g;
  else throw DataError("UI package " + id + ": no " + id + "/package.json or " + id + ".json in the assets folder");
  std::string why;
  auto text = ReadFile(file, &why);
  if (!text) throw DataError("UI package " + id + ": " + file + " " + why);
  // The base folder passed on is the one holding the JSON: the package's own folder in the first
  // form, the shared parent in the second.
  auto& p = AddPackageFromJson(*text, fs::path(file).parent_path().string(), id);
  return p;
}

Package* PackageRegistry::GetByName(const std::string& name) const {
  for (auto& p : packages_) {
    if (p->Name() == name) return p.get();
  }
  return nullptr;
}

Package* PackageRegistry::GetById(const std::string& id) const {
  for (auto& p : packages_) {
    if (p->Id() == id) return p.get();
  }
  return nullptr;
}

// Erases just the first entry whose id or name matches, and destroys that Package with it.
bool PackageRegistry::RemovePackage(const std::string& idOrName) {
  auto it = std::find_if(packages_.begin(), packages_.end(),
                         [&](const std::unique_ptr<Package>& p) { return p->Id() == idOrName || p->Name() == idOrName; });
  if (it == packages_.end()) return false;
  packages_.erase(it);
  return true;
}

void PackageRegistry::RemoveAll() { packages_.clear(); }

std::vector<std::string> PackageRegistry::PackageNames() const {
  std::vector<std::string> out;
  for (auto& p : packages_) out.push_back(p->Name());
  return out;
}

std::unique_ptr<GComponent> PackageRegistry::CreateObject(const std::string& package, const std::string& component) const {
  auto* p = GetByName(package);
  return p ? p->CreateComponent(component) : nullptr;
}

bool PackageRegistry::ParseUrl(std::string_view url, std::string& package, std::string& item) {
  constexpr std::string_view kScheme = "ui://";
  // substr clamps its length, so a url shorter than the scheme compares unequal instead of
  // throwing.
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  url.remove_prefix(kScheme.size());
  auto slash = url.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= url.size()) return false;
  package = std::string(url.substr(0, slash));
  item = std::string(url.substr(slash + 1));
  return item.find('/') == std::string::npos;
}

}  // namespace plat::gui
