// The row interfaces compose on one table class: a child that is also a parent and a master
// that owns a permission set share IDbRow and IDbRowOf<long> once, through the row base.
#include <gtest/gtest.h>

#include <memory>
#include <typeindex>

#include "Kelvora.Client/DbRowSerial.h"
#include "Kelvora.Client/IDbMasterMembersParent.h"
#include "Kelvora.Client/IDbNamedDescribed.h"
#include "Kelvora.Client/IDbOrderedChild.h"
#include "Kelvora.Client/IDbPhotosChild.h"
#include "Kelvora.Client/IDbReferenceChild.h"
#include "Kelvora.Client/IDbSphereAssociated.h"
#include "Kelvora.Client/IDescribed.h"

namespace Kelvora::Client {
namespace {

class TestProject;

// Holds the key and status for both table classes below, so each interface that asks for them
// reaches the same overrides and the same two fields.
class TestProjectBase : public DbRowSerial {
 public:
  std::int64_t ID() const override { return rowID; }
  void SetID(std::int64_t v) override { rowID = v; }
  // The status is stored as a 16-bit number and cast on the way in and out, with no check that the
  // number names an enumerator.
  DbStatusMasterKeys Status() const override { return static_cast<DbStatusMasterKeys>(status); }
  void SetStatus(DbStatusMasterKeys v) override { status = static_cast<std::int16_t>(v); }
  ColumnInfo PKeyColumn() const override { return {"pm5", "rowID", ChangedEventType::Object}; }
  ColumnInfo RowStatusColumn() const override { return {"pm5", "status", ChangedEventType::Object}; }
  std::string ToRowString() const override { return "(DEFAULT)"; }
  std::int64_t rowID = 0;
  std::int16_t status = 0;
};

// A master parent with members, named and described.
class TestProject final : public TestProjectBase,
                          public virtual IDbMasterMembersParent,
                          public virtual IDbNamedDescribed,
                          public virtual IDescribed,
                          public virtual IDbSphereAssociated {
 public:
  static constexpr std::string_view Abbr = "pm5";
  // Rows are made through DbRow::Create or DbRow::CreateForReading, which return shared pointers.
  // GetPermissionsInfo depends on that, as shared_from_this needs an owning shared_ptr.
  explicit TestProject(Passkey) {}
  std::string_view TableAbbr() const override { return Abbr; }
  bool DbListsCreated() const override { return false; }
  void CreateDbLists(KelvoraClient&) override {}
  std::vector<std::shared_ptr<IDbList>> GetDbLists() const override { return {}; }
  // End of the permission lookup: the master answers with itself. A pid of -1 means not yet
  // decided and is replaced by this row's permissionsID; another value is left as the caller set
  // it.
  std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index, std::int64_t& pid, bool) override {
    if (pid == -1) pid = permissionsID;
    // A dynamic cast is needed because the interfaces are virtual bases, which a static cast
    // cannot go down from. The result shares ownership with the caller's pointer.
    return std::dynamic_pointer_cast<IDbMasterParent>(shared_from_this());
  }
  std::int64_t PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::int64_t v) override { permissionsID = v; }
  Platform::DateTime LastUpdated() const override { return lastUpdated; }
  ColumnInfo LastUpdatedColumn() const override { return {"pm5", "lastUpdated", ChangedEventType::DateTime}; }
  void Updated() override { lastUpdated = Platform::DateTime::Now(); }
  std::int64_t MemberRoleID() const override { return 420100; }
  std::shared_ptr<IDbListOf<IDbMembersChild>> MembersList() const override { return nullptr; }
  const std::optional<std::string>& Name() const override { return name; }
  // Both descriptions return the name, and their setters drop what they are given, so a value set
  // here does not read back.
  const std::optional<std::string>& ShortDesc() const override { return name; }
  void SetShortDesc(std::optional<std::string>) override {}
  const std::optional<std::string>& LongDesc() const override { return name; }
  void SetLongDesc(std::optional<std::string>) override {}
  // Nothing in this class fills spheres, so callers get a reference to a null pointer.
  const std::shared_ptr<RegistrableList<std::int64_t>>& SphereList() const override { return spheres; }

  // The value pid takes when a lookup that began with -1 arrives here.
  std::int64_t permissionsID = 9;
  Platform::DateTime lastUpdated;
  std::optional<std::string> name = "Bridge";
  std::shared_ptr<RegistrableList<std::int64_t>> spheres;
};

// A photo child that is ordered and references the project.
class TestProjectPhotos final : public TestProjectBase,
                                public virtual IDbChildOf<TestProject>,
                                public virtual IDbPhotosChild,
                                public virtual IDbReferenceChildOf<TestProject> {
 public:
  static constexpr std::string_view Abbr = "pp";
  explicit TestProjectPhotos(Passkey) {}
  std::string_view TableAbbr() const override { return Abbr; }
  std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t v) override { parentID = v; }
  std::int32_t Num() const override { return 0; }
  void SetNum(std::int32_t) override {}
  std::shared_ptr<IDbList> ParentList() const override { return nullptr; }
  // Stores the pointer only and leaves parentID alone; a caller that needs both has to set both.
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { parent = value; }
  // Passes the question up to the parent with the caller's type and pid, but hands on false
  // whatever the last argument was. With no parent, or one already destroyed, it returns null and
  // leaves pid untouched. The pointer p keeps the parent alive during the call.
  std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index type, std::int64_t& pid, bool) override {
    auto p = std::dynamic_pointer_cast<IPermissioned>(parent.lock());
    return p ? p->GetPermissionsInfo(type, pid, false) : nullptr;
  }
  // Optional here, unlike in the master: the photo reports no permission set of its own and relies
  // on its parent's.
  std::optional<std::int64_t> PermissionsID() const override { return std::nullopt; }
  void SetPermissionsID(std::optional<std::int64_t>) override {}
  std::int32_t DisplayPosition() const override { return -1; }
  void SetDisplayPosition(std::int32_t) override {}
  std::int64_t MemberRoleID() const override { return 420100; }
  std::int64_t MemberPhotoID() const override { return 3; }
  std::int64_t ReferenceID() const override { return parentID; }
  std::shared_ptr<IDbMasterParent> ReferenceRow() const override { return reference; }
  void SetReferenceRow(std::shared_ptr<IDbMasterParent> v) override { reference = std::move(v); }
  std::type_index ReferenceType() const override { return typeid(TestProject); }
  // Null both when nothing is referenced and when the untyped setter stored a master of another
  // class.
  std::shared_ptr<TestProject> TypedReferenceRow() const override {
    return std::dynamic_pointer_cast<TestProject>(reference);
  }
  void SetTypedReferenceRow(std::shared_ptr<TestProject> v) override { reference = std::move(v); }

  std::int64_t parentID = 0;
  // Weak, so that a child does not keep its parent alive.
  std::weak_ptr<IDbParent> parent;
  // A strong pointer, in contrast to parent: a referenced master lives at least as long as this
  // row refers to it. Typed and untyped accessors share this one field.
  std::shared_ptr<IDbMasterParent> reference;
};

TEST(RowInterfaces, ChildReachesTheMasterThroughAWeakParent) {
  auto project = DbRow::CreateForReading<TestProject>();
  project->rowID = 12;
  project->OnDeserialization();
  auto photo = DbRow::Create<TestProjectPhotos>(DbStatusMasterKeys::Active);
  photo->SetDbParent(project);

  // Starts at -1 so that the master fills in its own value.
  std::int64_t pid = -1;
  // Calling through the interface shows that the child's override is found from that base as well.
  IPermissioned& asPermissioned = *photo;
  auto master = asPermissioned.GetPermissionsInfo(typeid(*photo), pid, false);
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(pid, 9);
  EXPECT_EQ(master->RowID(), 12);  // one RowID, from the serial base
  // The master pointer and project point at different base parts of one object, so both are
  // brought to a comparable row pointer first.
  EXPECT_EQ(&master->AsRow(), project.get());
  EXPECT_NE(dynamic_cast<IDbNamed*>(&master->AsRow()), nullptr);

  photo->SetTypedReferenceRow(project);
  IDbReferenceChild& reference = *photo;
  EXPECT_EQ(reference.ReferenceRow(), master);
  EXPECT_EQ(reference.ReferenceType(), std::type_index(typeid(TestProject)));

  std::weak_ptr<TestProjectPhotos> weakPhoto = photo;
  // The parent still locks afterwards, because master and the photo's reference are strong holders
  // of the same row.
  project.reset();  // the child does not keep its parent alive
  // Set back to -1, since the first lookup wrote 9 into it.
  pid = -1;
  EXPECT_EQ(photo->GetPermissionsInfo(typeid(*photo), pid, false), master);  // held by reference only
  photo->SetTypedReferenceRow(nullptr);
  // With the reference cleared above, this drops the last owner, so the weak parent can no longer
  // be locked and the lookup ends in null.
  master.reset();
  EXPECT_EQ(photo->GetPermissionsInfo(typeid(*photo), pid, false), nullptr);
}

}  // namespace
}  // namespace Kelvora::Client
