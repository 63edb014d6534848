// The task row family compiles into a concrete row (its lists arrive with the deliverable and
// member screens): every step of the family is instantiated here.
#include <memory>
#include <utility>

#include "Kelvora.App/UI/LW/Base/TaskItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::Testing {

class TaskFamilyRow final
    : public UI::LW::Base::TaskItemScript<Client::Tables::DbProjectDeliverables, TaskFamilyRow> {
 public:
  TaskFamilyRow() = default;
  TaskFamilyRow(const TaskFamilyRow&) = default;
  Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refreshDisplay) override {
    return TaskItemScript::Initialize(std::move(parent), std::move(infoField), std::move(refreshDisplay), {});
  }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<TaskFamilyRow>(*this);
  }

 protected:
  using TaskItemScript::Initialize;
  Platform::Task<> Initialize(ScriptPtr, RefreshAction) override {
    ShowTask();
    co_return;
  }
};

}  // namespace Kelvora::App::Testing

template class Kelvora::App::UI::LW::Base::TaskItemScript<Kelvora::Client::Tables::DbProjectDeliverables,
                                                          Kelvora::App::Testing::TaskFamilyRow>;
