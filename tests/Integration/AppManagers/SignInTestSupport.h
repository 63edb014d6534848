// SignInTest: the data managers against the test service with an application object of a start,
// so that a sign-in can open screens: the kept Manager object and the popups, the real database,
// member and e-mail managers, fakes in the photo, sphere and project slots, and a tiny scene
// with a header for every screen a sign-in may open, which records the arguments it got.
//
//   class Connect : public Kelvora::App::Testing::SignInTest {};
//   TEST_F(Connect, ...) {
//     const auto ana = NewMember("ana@example.org");     // written by another client (writer)
//     SignIn(ana.role);                                   // signed in, its screen loaded
//     members->Current();                                 // the manager's own row of that role
//     Run(members->SignIn("ana@example.org", "secret", true));   // the sign-in screen's road
//   }
//
// Run waits for a task while the frames go on (screen loads need them); Settle waits until the
// shown screen's handlers are done. Opened() lists the screens shown, with their arguments.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Managers/Email/EmailManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Popup/PopupManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/PasswordVerifier.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Services/Fakes/FakeStorageClient.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ManagerSteps.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {

// A screen shown and the arguments its load handlers got.
struct OpenedScreen {
  ScreenName screen;
  Data::Args args;
};

class OpenedRecorder final : public Platform::Component, public IScreenLoadedHandler {
 public:
  OpenedRecorder(std::shared_ptr<std::vector<OpenedScreen>> opened, ScreenName screen)
      : opened_(std::move(opened)), screen_(screen) {}
  Platform::Task<> OnScreenLoaded(const Data::Args& data) override {
    opened_->push_back({screen_, data});
    co_return;
  }

 private:
  std::shared_ptr<std::vector<OpenedScreen>> opened_;
  ScreenName screen_;
};

class SignInTest : public ManagerServiceTest {
 protected:
  using DbMemberData = Client::Tables::DbMemberData;
  using DbMemberRoleMaster = Client::Tables::DbMemberRoleMaster;

  // The screens a sign-in opens, and those a test starts from.
  static constexpr ScreenName kScreens[] = {
      ScreenName::Main,    ScreenName::SignIn,           ScreenName::RecoverPassword, ScreenName::ResetPassword,
      ScreenName::SignUp,  ScreenName::WelcomeNewMember, ScreenName::SetProfileInfo,  ScreenName::MyProfile,
      ScreenName::NewRole, ScreenName::LCHome,           ScreenName::LCViewPendConn,  ScreenName::LWHome};

  SignInTest() : SignInTest(false) {}
  // With realDataManagers the photo (over a fake store, unless fakePhotos), sphere and project
  // slots hold the real managers on the service too; otherwise fakes.
  explicit SignInTest(bool realDataManagers, bool fakePhotos = false) {
    Utilities::SetMainThread();
    UI::Popups::RegisterPopupTemplates();
    AppManager::SetScreens(std::make_shared<AppManager>(factory_));
    database = NewStart();
    AppManager::SetDatabase(database);
    if (realDataManagers) {
      if (fakePhotos) {
        AppManager::SetPhotos(std::make_shared<FakePhotoManager>());
      } else {
        photoStore = std::make_shared<Platform::FakeStorageClient>();
        Install(std::make_shared<AppManager::PhotoManager>(photoStore));
      }
      Install(std::make_shared<AppManager::SphereManager>(database));
      Install(std::make_shared<AppManager::ProjectManager>(database));
    } else {
      AppManager::SetPhotos(std::make_shared<FakePhotoManager>());
      AppManager::SetSpheres(std::make_shared<FakeSphereManager>());
      AppManager::SetProjects(std::make_shared<FakeProjectManager>());
    }
    members = Install(std::make_shared<AppManager::MemberManager>(database));
    Run(members->UpdateCaches());
    for (const auto screen : kScreens) RegisterRecorder(screen);
  }

  // A tiny scene with a header for the screen, which records the arguments it got.
  void RegisterRecorder(ScreenName screen) {
    Platform::SceneManager::Register(Platform::ToString(screen), [this, screen](Platform::Scene&) {
      auto canvas = Platform::GameObject::Create("Canvas");
      (void)UI::BuildScreenHeader(canvas, Platform::ToString(screen));
      canvas->AddComponent<OpenedRecorder>(opened_, screen);
    });
  }

  // The shown screen's load step may still be on its way: it ends before the application
  // object goes.
  ~SignInTest() override { driver.RunUntilIdle(kManyFrames, std::chrono::seconds(30)); }

  // An account with one role per e-mail address (role i has index i), written by another
  // client: Active, the password's verifier (a quick one), ActiveRole 0. Each role has the
  // address in its Email column and in an active e-mail row.
  struct Member {
    std::shared_ptr<DbMemberData> account;  // the writer's rows
    std::vector<std::shared_ptr<DbMemberRoleMaster>> roles;
    std::shared_ptr<DbMemberRoleMaster> role;  // roles[0]
  };
  // A sphere of the category (under parent, weight 1), written by another client.
  std::shared_ptr<Client::Tables::DbSphereMaster> InsertSphere(
      const std::string& name, Client::Tables::DbSphereCategories::Keys category,
      const std::shared_ptr<Client::Tables::DbSphereMaster>& parent = nullptr) {
    auto row = Client::DbRow::Create<Client::Tables::DbSphereMaster>(Client::DbStatusMasterKeys::Active);
    row->SetName(name);
    row->SetSphereCategory(static_cast<std::int32_t>(category));
    Client::ServiceTesting::Wait(writer.Insert(row));
    if (parent) {
      row->ParentSphereList()->Add(parent->RowID());
      parent->ChildSphereList()->Add(row->RowID());
      parent->ChildSphereWeightList()->Add(1.F);
    }
    return row;
  }
  Member NewMember(std::vector<std::string> emails, const std::string& password = "secret",
                   Client::DbStatusMasterKeys status = Client::DbStatusMasterKeys::Active) {
    Member member;
    member.account = DbMemberData::Create(status);
    member.account->SetRoleQuantity(static_cast<std::int32_t>(emails.size()));
    member.account->SetPasswordHash(
        Client::Tables::PasswordVerifier::Create(password, Client::Tables::PasswordVerifier::MinIterations));
    Client::ServiceTesting::Wait(writer.Insert(member.account));
    for (std::size_t i = 0; i < emails.size(); ++i) {
      auto role = DbMemberRoleMaster::Create(
          writer, DbMemberRoleMaster::CreateID(member.account->RowID(), static_cast<std::int32_t>(i)),
          Client::DbStatusMasterKeys::Active);
      role->SetFirstName("Role");
      role->SetLastName(std::to_string(i));
      role->SetEmail(emails[i]);
      role->SetPermissionsID(5);
      Client::ServiceTesting::Wait(writer.Insert(role));
      auto row = Client::DbRow::Create<Client::Tables::DbMemberEmails>(Client::DbStatusMasterKeys::Active);
      row->SetEmail(emails[i]);
      Client::ServiceTesting::Wait(role->MemberEmailsList()->Add(row));
      member.roles.push_back(role);
    }
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    member.role = member.roles.front();
    return member;
  }
  Member NewMember(const std::string& email, const std::string& password = "secret",
                   Client::DbStatusMasterKeys status = Client::DbStatusMasterKeys::Active) {
    return NewMember(std::vector<std::string>{email}, password, status);
  }

  // Signs the role in as the welcome screen or a role switch does (the manager's own rows) and
  // waits until the screen it opens is shown.
  void SignIn(const std::shared_ptr<DbMemberRoleMaster>& role, bool roleSwitch = false) {
    const auto account = Run(members->GetData(DbMemberRoleMaster::GetMember(role->MemberRoleID())));
    const auto held = Run(members->GetRole(role->MemberRoleID()));
    Run(members->SignIn(account, held, roleSwitch));
    Settle();
  }
  // Opens a screen (where a sign-in starts from).
  void Open(ScreenName screen) {
    Run(app()->LoadScreen(screen));
    Settle();
  }

  template <typename T>
  T Run(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, kManyFrames);
    return task.Result();
  }
  void Run(Platform::Task<> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, kManyFrames);
    task.Result();
  }
  // Until the shown screen's handlers are done.
  void Settle() {
    driver.RunUntil(
        [] { return !AppManager::Popups()->IsLoading() && AppManager::Screens()->PendingSendData().empty(); },
        kManyFrames);
  }
  static constexpr int kManyFrames = 100'000'000;

  static std::shared_ptr<AppManager> app() { return AppManager::Screens(); }
  [[nodiscard]] const std::vector<OpenedScreen>& Opened() const { return *opened_; }
  [[nodiscard]] ScreenName Shown() const { return app()->CurrentScreen(); }
  // Where Back from the shown screen leads.
  [[nodiscard]] static ScreenName BackTo() {
    const auto& stack = app()->PreviousScreens();
    return stack.empty() ? ScreenName::CloseApplication : stack.back().Name;
  }

  std::shared_ptr<AppManager::DatabaseManager> database;
  std::shared_ptr<AppManager::MemberManager> members;
  std::shared_ptr<Platform::FakeStorageClient> photoStore;  // with the real photo manager

 private:
  // The application object's popup and e-mail managers are the real ones; the data managers come
  // from the fixture, not from the factory.
  struct Factory final : IManagerFactory {
    std::shared_ptr<IPopupManager> CreatePopupManager() override {
      return std::make_shared<AppManager::PopupManager>();
    }
    std::shared_ptr<IEmailManager> CreateEmailManager() override {
      return std::make_shared<AppManager::EmailManager>();
    }
    Platform::Task<> CreateDatabaseManager() override { return Platform::Task<>::CompletedTask(); }
    Platform::Task<> CreateMemberManager() override { return Platform::Task<>::CompletedTask(); }
    Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject>) override {
      return Platform::Task<>::CompletedTask();
    }
    Platform::Task<> CreateSphereManager() override { return Platform::Task<>::CompletedTask(); }
    Platform::Task<> CreateProjectManager() override { return Platform::Task<>::CompletedTask(); }
  };
  Factory factory_;
  std::shared_ptr<std::vector<OpenedScreen>> opened_ = std::make_shared<std::vector<OpenedScreen>>();
};

}  // namespace Kelvora::App::Testing
