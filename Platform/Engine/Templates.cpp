/*
 * Keeps template builders in a list of the current World and turns them into object trees on
 * request. Lookups scan for the exact path, and Register refuses duplicates, so at most one entry
 * matches. Instantiate runs the builder between BeginBuild and EndBuild; on failure AbandonBuild
 * takes the place of EndBuild.
 */
#include "Platform/Engine/Templates.h"

#include <algorithm>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

void Templates::Register(std::string path, Builder builder) {
  auto& world = World::Current();
  world.CheckMainThread("Templates::Register");
  if (!builder) throw ArgumentNullException("builder");
  if (Contains(path)) throw ArgumentException(Format("A template named {0} is already registered.", path), "path");
  world.templates.emplace_back(std::move(path), std::move(builder));
}

bool Templates::Contains(std::string_view path) {
  const auto& templates = World::Current().templates;
  return std::any_of(templates.begin(), templates.end(), [&](const auto& t) { return t.first == path; });
}

std::vector<std::string> Templates::Names(std::string_view folder) {
  std::vector<std::string> names;
  for (const auto& [path, builder] : World::Current().templates) {
    // Only longer paths pass, so no name is empty. The folder needs its trailing slash: "Popups"
    // would leave "/MessagePopup", which the slash test below drops.
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
    auto rest = path.substr(folder.size());
    if (rest.find('/') == std::string::npos) names.push_back(rest);
  }
  return names;
}

std::shared_ptr<GameObject> Templates::Instantiate(std::string_view path, const std::shared_ptr<GameObject>& parent) {
  auto& world = World::Current();
  world.CheckMainThread("Templates::Instantiate");
  auto it =
      std::find_if(world.templates.begin(), world.templates.end(), [&](const auto& t) { return t.first == path; });
  if (it == world.templates.end()) throw KeyNotFoundException(Format("The template {0} is not registered.", path));
  // A copy, so a builder that itself registers a template cannot invalidate the function being run
  // when the list grows.
  auto builder = it->second;
  auto marker = world.BeginBuild();
  std::shared_ptr<GameObject> root;
  try {
    root = builder();
    if (!root) throw InvalidOperationException(Format("The template {0} built no object.", path));
    if (parent) root->SetParent(parent);
  } catch (...) {
    world.AbandonBuild(marker);
    throw;
  }
  world.EndBuild();
  return root;
}

}  // namespace Platform
