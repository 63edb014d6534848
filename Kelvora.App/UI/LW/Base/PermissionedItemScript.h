// PermissionedItemScript<TParent, TItem, TScript>: a project-work list that lists only the items
// the signed-in member may View. The others are left out, and the notice row someHiddenRow
// stands for them after the rows.
//
//   class DocRow final : public PermissionedItemScript<DbProjectTasks, DocPtr, DocRow> { ... };
//   co_await list->Initialize(task, infoField, refresh);   // rows for the viewable documents
//
// Each item's rights are asked for one after the other, in item order; items governed by the
// same set and master share one evaluation. The kept items keep their order. A failing query
// ends the build (nothing is built yet).
// Thread rule: main thread only. Ownership: as ProjectItemScript; someHiddenRow is the scene's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/PermissionsFlags.h"

namespace Kelvora::App::UI::LW::Base {

template <typename TParent, typename TItem, typename TScript>
class PermissionedItemScript : public ProjectItemScript<TParent, TItem, TScript> {
  static_assert(std::is_convertible_v<TItem, std::shared_ptr<Client::IPermissioned>>,
                "a filtered list's items are permission-governed objects");
  using Base = ProjectItemScript<TParent, TItem, TScript>;

 public:
  using typename Base::FieldPtr;
  using typename Base::ParentPtr;
  using typename Base::RefreshAction;

  // The notice row for items the viewer may not see (set in the scene, outside the rows).
  std::shared_ptr<Platform::GameObject> someHiddenRow;

 protected:
  PermissionedItemScript() = default;
  PermissionedItemScript(const PermissionedItemScript&) = default;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Base::RemapReferences(map);
    map.Remap(someHiddenRow);
  }
  // The notice row is a sibling under the panel that holds this row.
  void DropReferences() override {
    Base::DropReferences();
    someHiddenRow.reset();
  }

  [[nodiscard]] Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay,
                                            std::vector<TItem> items) override {
    const auto self = this->shared_from_this();
    const auto client = AppManager::Database()->Client();
    // The rights of one governing set and master, once per build: items under one set cost one
    // evaluation (and one read of the set), not one each.
    struct Known {
      std::int64_t pid;
      std::shared_ptr<Client::IDbMasterParent> master;
      Client::PermissionsFlags flags;
    };
    std::vector<Known> known;
    std::vector<TItem> kept;
    bool someHidden = false;
    for (auto& item : items) {
      // Every wait stands alone in its statement: g++ 12 releases the temporaries of an
      // expression around a co_await twice (here the governing master, so the parent row).
      auto infoTask = Client::PermissionUtils::GetPermissionsInfo(*client, item);
      const auto info = co_await std::move(infoTask);
      if (!self->Exists()) co_return;
      const auto pid = info.first;
      const auto& master = info.second;
      auto found = std::find_if(known.begin(), known.end(),
                                [&](const Known& k) { return k.pid == pid && k.master == master; });
      if (found == known.end()) {
        // Awaited into a local first: g++ 12 destroys the temporaries of a braced initializer
        // that holds a co_await twice, which released the governing master once too often.
        auto evaluating = Extensions::GetPermissions(item);
        const auto evaluated = co_await std::move(evaluating);
        if (!self->Exists()) co_return;
        known.push_back(Known{pid, master, evaluated});
        found = std::prev(known.end());
      }
      const auto flags = found->flags;
      if (Client::HasFlag(flags, Client::PermissionsFlags::View)) {
        kept.push_back(std::move(item));
      } else {
        someHidden = true;
      }
    }
    co_await Base::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay), std::move(kept));
    if (!self->Exists() || !someHiddenRow || !someHiddenRow->Exists()) co_return;
    someHiddenRow->SetActive(someHidden);
    // After the rows it stands beside.
    if (someHidden) someHiddenRow->SetSiblingIndex(std::numeric_limits<std::size_t>::max());
  }
};

}  // namespace Kelvora::App::UI::LW::Base
