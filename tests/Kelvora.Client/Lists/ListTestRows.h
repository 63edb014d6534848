// A project-like parent with two child lists, for the child-list tests: TestProject speaks as
// table "pm5" and owns a list of TestDoc ("pd2", no order column) and of TestPhoto ("pp",
// ordered by the project's photo order column). They take the generated table shapes and add
// the parent and child roles the lists need. TestDoc can be told to send a tuple that the
// service refuses (its status NULL).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/Generated/DbProjectDocsBase.h"
#include "Kelvora.Client/Tables/Generated/DbProjectMasterBase.h"
#include "Kelvora.Client/Tables/Generated/DbProjectPhotosBase.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::Client::Testing {

class TestProject;

// The child role over a generated child shape B, attached to a TestProject.
template <typename B>
class TestChild : public B, public virtual IDbChildOf<TestProject> {
 public:
  explicit TestChild(typename B::Passkey key) : B(key) {}

  std::int64_t ParentID() const override { return B::ParentID(); }
  void SetParentID(std::int64_t value) override { B::SetParentID(value); }
  std::int32_t Num() const override { return B::Num(); }
  void SetNum(std::int32_t value) override { B::SetNum(value); }
  std::shared_ptr<IDbList> ParentList() const override;
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override {
    if (!value) {
      parent_.reset();
      return;
    }
    if (value->RowID() != ParentID()) {
      throw Platform::ArgumentException("The given parent's rowID does not match ParentID.", "value");
    }
    auto parent = std::dynamic_pointer_cast<TestProject>(value);
    if (!parent) throw std::bad_cast();
    parent_ = parent;
  }
  std::shared_ptr<TestProject> DbParent() const { return parent_.lock(); }
  std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid, bool) override {
    if (pid == -1 && B::PermissionsID()) pid = *B::PermissionsID();
    auto list = ParentList();
    return list ? list->GetPermissionsInfo(initialType, pid, false) : nullptr;
  }

 private:
  std::weak_ptr<TestProject> parent_;
};

class TestDoc final : public TestChild<Tables::DbProjectDocsBase> {
 public:
  explicit TestDoc(Passkey key) : TestChild(key) {}

  // The tuple with a NULL status, which the service refuses.
  void SetRefused(bool value) { refused_ = value; }
  std::string ToRowString() const override {
    std::string tuple = DbProjectDocsBase::ToRowString();
    if (!refused_) return tuple;
    return tuple.substr(0, tuple.rfind(',') + 1) + "NULL)";
  }

 private:
  bool refused_ = false;
};

class TestPhoto final : public TestChild<Tables::DbProjectPhotosBase> {
 public:
  explicit TestPhoto(Passkey key) : TestChild(key) {}
};

class TestProject final : public Tables::DbProjectMasterBase, public virtual IDbParent {
 public:
  explicit TestProject(Passkey key) : DbProjectMasterBase(key) {}

  bool DbListsCreated() const override { return docs_ != nullptr; }
  void CreateDbLists(KelvoraClient& client) override {
    if (docs_)
      throw Platform::InvalidOperationException("CreateDbLists cannot be called more than once on the same object.");
    auto self = std::dynamic_pointer_cast<TestProject>(shared_from_this());
    docs_ = DbList<TestDoc>::Make(client, self, ProjectDocsCountColumn(), &TestProject::ProjectDocsCount,
                                  &TestProject::SetProjectDocsCount, &TestProject::ProjectDocsPID,
                                  &TestProject::SetProjectDocsPID);
    photos_ = DbList<TestPhoto>::Make(client, self, ProjectPhotosCountColumn(), &TestProject::ProjectPhotosCount,
                                      &TestProject::SetProjectPhotosCount, &TestProject::ProjectPhotosPID,
                                      &TestProject::SetProjectPhotosPID, ProjectPhotosOrderList());
  }
  std::vector<std::shared_ptr<IDbList>> GetDbLists() const override { return {docs_, photos_}; }
  const std::shared_ptr<DbList<TestDoc>>& Docs() const { return docs_; }
  const std::shared_ptr<DbList<TestPhoto>>& Photos() const { return photos_; }

  // Records the question and answers with no master.
  std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index, std::int64_t& pid, bool fromDbList) override {
    askedPid = pid;
    askedFromDbList = fromDbList;
    return nullptr;
  }
  std::optional<std::int64_t> askedPid;
  std::optional<bool> askedFromDbList;

 private:
  std::shared_ptr<DbList<TestDoc>> docs_;
  std::shared_ptr<DbList<TestPhoto>> photos_;
};

template <typename B>
std::shared_ptr<IDbList> TestChild<B>::ParentList() const {
  auto parent = parent_.lock();
  if (!parent) return nullptr;
  if constexpr (std::is_same_v<B, Tables::DbProjectDocsBase>) {
    return parent->Docs();
  } else {
    return parent->Photos();
  }
}

}  // namespace Kelvora::Client::Testing
