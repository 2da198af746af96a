// UI packages: components and images loaded from data files (docs/ui-package-format.md).
//
// A package is loaded by resource path: "Lumo/MainPanel" reads assets/Lumo/MainPanel/package.json
// (or assets/Lumo/MainPanel.json) and registers the package under the name it declares
// ("MainPanel"). Everything is parsed and checked at load: a missing file, broken JSON, an
// unknown object kind or field, or a reference to a missing image or component throws
// plat::DataError with one line naming the package, the component and the field. Creating a
// component afterwards cannot fail on data.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/draw_list.h"
#include "platform/gui/string_table.h"

namespace plat::gui {

class GComponent;
class PackageRegistry;
struct ComponentDesc;

struct ImageItem {
  std::string package, name;
  Texture texture;
};

class Package {
 public:
  Package();
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Id() const { return id_; }  // the resource path (or label) it was loaded from
  const ImageItem* GetImage(const std::string& name) const;
  bool HasComponent(const std::string& name) const;
  std::vector<std::string> ComponentNames() const;
  std::vector<std::string> ImageNames() const;

  // A new instance of the component, or null when the package has none of that name.
  std::unique_ptr<GComponent> CreateComponent(const std::string& name) const;

  // The package's texts (empty when it ships none).
  const StringTable& Strings() const { return strings_; }
  // The key's text in the registry's language, its {n} filled from `args`; throws DataError
  // naming the package for a key the strings file does not have.
  std::string Text(const std::string& key, const std::vector<std::string>& args = {}) const;

 private:
  friend class PackageRegistry;
  friend struct PackageLoader;
  std::string name_, id_, dir_;
  std::map<std::string, std::unique_ptr<ImageItem>> images_;
  std::map<std::string, std::unique_ptr<ComponentDesc>> components_;
  StringTable strings_;
  PackageRegistry* registry_ = nullptr;
};

class PackageRegistry {
 public:
  PackageRegistry();
  ~PackageRegistry();

  // Loads the package at a resource path; loading a path again returns the loaded package.
  Package& AddPackage(std::string_view resourcePath);
  // Loads a package from JSON text; relative files (images, component files) are read from
  // `baseDir`. `label` names the source in error messages and serves as its id.
  Package& AddPackageFromJson(std::string_view json, const std::string& baseDir, const std::string& label);

  // The language texts are shown in from now on (components created later, Package::Text). A
  // language a package's strings file does not list, and "", show the package as authored.
  void SetLanguage(std::string language) { language_ = std::move(language); }
  const std::string& Language() const { return language_; }

  Package* GetByName(const std::string& name) const;
  Package* GetById(const std::string& id) const;
  // Removes a package by id or name; false when none matched.
  bool RemovePackage(const std::string& idOrName);
  void RemoveAll();
  std::vector<std::string> PackageNames() const;

  // Null when the package or the component is missing.
  std::unique_ptr<GComponent> CreateObject(const std::string& package, const std::string& component) const;

  // "ui://Pkg/item" -> ("Pkg", "item"); false for anything else.
  static bool ParseUrl(std::string_view url, std::string& package, std::string& item);
  static std::string ItemUrl(const std::string& package, const std::string& item) {
    return "ui://" + package + "/" + item;
  }

 private:
  Package& Register(std::unique_ptr<Package> p);
  std::vector<std::unique_ptr<Package>> packages_;
  std::string language_;
};

// Decodes PNG (or any format stb_image reads) into RGBA8; throws DataError naming `what`.
Texture DecodeImage(std::string bytes, const std::string& what);
std::uint64_t NextTextureId();

}  // namespace plat::gui
