// ProjectItemScript<TParent, TItem, TScript>: the generic row of the project-work lists. The
// scene holds one row of each list, the template; a build copies it once per item into
// rowParent, lets each copy fill itself from its item, then hides the template. A reset
// destroys the copies and shows the template again, so the next build starts from the scene.
//
//   class TaskRow final : public ProjectItemScript<DbProjectDeliverables, TaskPtr, TaskRow> {
//    public:
//     Task<> Initialize(DeliverablePtr parent, FieldPtr infoField, RefreshAction refresh) override {
//       co_await ProjectItemScript::Initialize(parent, infoField, refresh, co_await Tasks(parent));
//     }
//    protected:
//     Task<> Initialize(std::shared_ptr<TaskRow> baseRow, RefreshAction refresh) override {
//       nameText->SetText(Item()->Name().value_or(""));   // this copy's own text
//       co_return;
//     }
//   };
//   co_await list->Initialize(deliverable, infoField, [this] { Refresh(); });   // on the template
//   list->ResetDisplay();                                                      // before a rebuild
//
// The three Initialize steps: the public entry point (the host's call on the template: choose
// the items), the protected build over the items, and the protected per-row step, run on each
// copy with the template as baseRow and awaited before the next item is copied. A class that
// overrides one of them brings the others into scope with `using`.
// What belongs to the whole list (rows, anything set while building) lives on the template in
// NotCopied members; a copy gets only its scene references, re-pointed into the copy.
// A template that is not a TScript fails the build with InvalidCastException before any copy.
// A build that fails destroys the rows it made and leaves the template shown, so a retry lists
// each item once; a list destroyed while its build awaits stops there, touching nothing of it.
// Hosts never start a second build of a list while one runs.
//
// Thread rule: main thread only; the build's awaits resume there.
// Ownership: a component of the template or of one of its copies; rows are owned by rowParent.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/LW/Base/IProjectItemScript.h"
#include "Kelvora.Client/IPermissioned.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/RuntimeTypeName.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI::LW::Base {

template <typename TParent, typename TItem, typename TScript>
class ProjectItemScript : public Platform::Component, public IProjectItemScript {
  static_assert(std::is_convertible_v<std::shared_ptr<TParent>, std::shared_ptr<Client::IPermissioned>>,
                "a list's parent is a permission-governed object");

 public:
  using ParentPtr = std::shared_ptr<TParent>;
  using ScriptPtr = std::shared_ptr<TScript>;
  using FieldPtr = std::shared_ptr<FieldScript>;
  using RefreshAction = std::function<void()>;

  // --- IProjectItemScript ---
  [[nodiscard]] Data::Arg BoxedItem() const override { return Data::Arg(*item_); }
  [[nodiscard]] std::vector<std::shared_ptr<IProjectItemScript>> Rows() const override {
    return {rows->begin(), rows->end()};
  }
  [[nodiscard]] std::shared_ptr<Client::IPermissioned> PermissionedParent() const override { return *parent_; }
  [[nodiscard]] std::shared_ptr<Platform::GameObject> GetGameObject() const override { return Owner(); }
  void SetRowParent(std::shared_ptr<Platform::GameObject> container) override { rowParent = std::move(container); }

  // The item of a generated row (set by the build on each copy).
  [[nodiscard]] const TItem& Item() const noexcept { return *item_; }
  void SetItem(TItem item) { *item_ = std::move(item); }
  // The list's parent (set by the build on the template and on every copy).
  [[nodiscard]] const ParentPtr& Parent() const noexcept { return *parent_; }
  void SetParent(ParentPtr parent) { *parent_ = std::move(parent); }

  // Operation 1, the host's entry point on the template: chooses the items and builds.
  [[nodiscard]] virtual Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField,
                                                    RefreshAction refreshDisplay) = 0;

  // Destroys the rows that still exist (a row may have removed itself), shows the template and
  // hides its parent, the list's panel.
  void ResetDisplay() {
    DestroyRows();
    const auto owner = Owner();
    if (!owner) return;
    owner->SetActive(true);
    if (const auto panel = owner->Parent()) panel->SetActive(false);
  }
  // Opens the help of the info field handed to the last build (nothing without one).
  void ShowHelp() {
    if (field && field->Exists()) field->ShowHelp();
  }

  // Scene references: where rows are copied (the template's parent unless set) and the info
  // field of the last build.
  std::shared_ptr<Platform::GameObject> rowParent;
  FieldPtr field;

 protected:
  ProjectItemScript() = default;
  ProjectItemScript(const ProjectItemScript&) = default;

  void Awake() override {
    if (!rowParent)
      if (const auto owner = Owner()) rowParent = owner->Parent();
  }
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(rowParent, field);
  }
  // The engine leaves a destroyed tree's own references alone: rowParent holds the panel that
  // holds this row, and the template's rows hold its siblings, so each is a cycle of owners
  // that would keep the whole list alive. They are dropped here, the rows' too: a row made while
  // the list was hidden never woke, and the engine calls OnDestroy only on what woke.
  void OnDestroy() override {
    for (const auto& row : *rows)
      if (row) static_cast<ProjectItemScript&>(*row).DropReferences();
    DropReferences();
  }
  // Drops what OnDestroy drops; a row class with more references out of its tree adds them.
  virtual void DropReferences() {
    rows->clear();
    rowParent.reset();
    field.reset();
  }

  // Operation 2, the build, run on the template: one copy per item, in order, each filled by
  // operation 3 before the next is made; then the template is hidden.
  [[nodiscard]] virtual Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay,
                                                    std::vector<TItem> items) {
    // Held for the coroutine's life; Exists() tells whether the list is still there.
    const auto self = std::static_pointer_cast<ProjectItemScript>(shared_from_this());
    field = std::move(infoField);
    auto baseRow = std::dynamic_pointer_cast<TScript>(self);
    if (!baseRow)
      throw Platform::InvalidCastException(Platform::Format("Unable to cast object of type '{0}' to type '{1}'.",
                                                            Platform::TypeNameOf(typeid(*this)),
                                                            Platform::TypeName<TScript>()));
    SetParent(parent);
    std::exception_ptr failure;
    try {
      for (auto& item : items) {
        const auto owner = Owner();
        auto copy = Platform::GameObject::Instantiate(*owner, rowParent ? rowParent : owner->Parent());
        auto row = copy->template GetComponent<TScript>();
        rows->push_back(row);
        row->SetItem(std::move(item));
        row->SetParent(parent);
        // Through the base, where the step is declared: it runs the row class's own.
        co_await static_cast<ProjectItemScript&>(*row).Initialize(baseRow, refreshDisplay);
        if (!self->Exists()) co_return;
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // Hosts rebuild while the template shows: the rows made so far go, or a retry would list
      // them twice.
      if (self->Exists()) DestroyRows();
      std::rethrow_exception(failure);
    }
    if (const auto owner = Owner()) owner->SetActive(false);
  }

  // Operation 3, on each copy: fills it from its Item(). baseRow is the template.
  [[nodiscard]] virtual Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) = 0;

  // A click on the row opens detailsScreen with sendData (the objects as they are at click time).
  void AddLoadButton(ScreenName detailsScreen, std::vector<Data::Arg> sendData) {
    AddLoadButton([detailsScreen, sendData = std::move(sendData)]() {
      return AppManager::Screens()->LoadScreen(detailsScreen, sendData);
    });
  }
  // A click on the first button of the row (its object or active children) starts onClick,
  // unawaited and off the main thread after its first wait; a failure reaches the app's
  // unhandled-failure sink.
  void AddLoadButton(std::function<Platform::Task<>()> onClick) {
    const auto button = GetComponentInChildren<Platform::Button>();
    if (!button) {
      Platform::Log::Warning(Platform::Format("{0}: the row has no button to click.", Path()));
      return;
    }
    clickTokens_->push_back(button->OnClick().Subscribe([onClick = std::move(onClick)] {
      Platform::Forget(RunClick(onClick));
    }));
  }

  // Drops the clicks AddLoadButton bound, so a row can bind another.
  void ClearLoadButtons() { clickTokens_->clear(); }

  // The rows of the last build, in item order.
  Platform::NotCopied<std::vector<ScriptPtr>> rows;

 private:
  static Platform::Task<> RunClick(std::function<Platform::Task<>()> onClick) {
    co_await Platform::ReleaseContext(onClick());
  }
  void DestroyRows() {
    for (const auto& row : *rows)
      if (row && row->Exists())
        if (const auto owner = row->Owner()) Platform::Destroy(owner);
    rows->clear();
  }

  Platform::NotCopied<TItem> item_;
  Platform::NotCopied<ParentPtr> parent_;
  Platform::NotCopied<std::vector<Platform::Subscription>> clickTokens_;
};

}  // namespace Kelvora::App::UI::LW::Base
