// ShellTest: the fixture of the app-shell tests: a fresh engine, every platform service faked
// (AppTest), a fresh AppManager in the Screens slot, the templates of all popups and a popup
// manager over them in the Popups slot, and a fake in every other manager slot, all reset per
// test. Later shell tests extend the fakes with what their managers must answer.
//
//   class Header : public Kelvora::App::Testing::ShellTest {};
//   TEST_F(Header, ...) { emails->sent ...; AppManager::Screens()->CurrentScreen(); }
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/SphereNode.h"
#include "Kelvora.App/Managers/Popup/PopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Testing {

// The e-mail manager's address rules in short, and sent reports recorded.
class FakeEmailManager final : public IEmailManager {
 public:
  Platform::Task<> SendErrorEmail(std::string message) override {
    std::lock_guard lock(mutex_);
    errorReports_.push_back(std::move(message));
    return Platform::Task<>::CompletedTask();
  }
  // Records the meeting and its receiver.
  Platform::Task<> SendMeetingEmail(std::shared_ptr<Data::MeetConnection> meeting,
                                    std::shared_ptr<Client::Tables::DbMemberRoleMaster> toRole) override {
    std::lock_guard lock(mutex_);
    meetings_.emplace_back(std::move(meeting), std::move(toRole));
    return Platform::Task<>::CompletedTask();
  }

  bool TryParseAddress(const std::string& text, std::optional<Data::MailAddress>& address) const override {
    address.reset();
    const auto open = text.find('<');
    if (open != std::string::npos) {
      const auto close = text.find('>', open);
      if (close == std::string::npos) return false;
      address = Data::MailAddress{Lower(Trim(text.substr(open + 1, close - open - 1))), Trim(text.substr(0, open))};
      return CouldBeAddress(address->Address);
    }
    std::string word;
    std::string others;
    if (!TryExtractAddress(Trim(text), word, others)) return false;
    address = Data::MailAddress{Lower(word), others};
    return true;
  }

  bool TryExtractAddress(const std::string& text, std::string& addressWord, std::string& otherWords) const override {
    addressWord.clear();
    otherWords.clear();
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
      const auto space = text.find(' ', start);
      words.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
      if (space == std::string::npos) break;
      start = space + 1;
    }
    bool found = false;
    std::vector<std::string> others;
    for (const auto& word : words) {
      if (!found && CouldBeAddress(word)) {
        addressWord = word;
        found = true;
      } else {
        others.push_back(word);
      }
    }
    for (std::size_t i = 0; i < others.size(); ++i) otherWords += (i == 0 ? "" : " ") + others[i];
    return found;
  }

  [[nodiscard]] std::vector<std::string> ErrorReports() const {
    std::lock_guard lock(mutex_);
    return errorReports_;
  }
  using SentMeeting =
      std::pair<std::shared_ptr<Data::MeetConnection>, std::shared_ptr<Client::Tables::DbMemberRoleMaster>>;
  [[nodiscard]] std::vector<SentMeeting> Meetings() const {
    std::lock_guard lock(mutex_);
    return meetings_;
  }

 private:
  static bool CouldBeAddress(const std::string& s) {
    const auto at = s.find('@');
    return at != std::string::npos && at != 0 && at != s.size() - 1;
  }
  static std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
  }
  static std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  mutable std::mutex mutex_;
  std::vector<std::string> errorReports_;
  std::vector<SentMeeting> meetings_;
};

// The database client to wait for (none: nothing to wait for); the field and feature rows by
// name as tasks (an unknown name throws KeyNotFoundException at once), each lookup recorded as
// "Screen/Field name" or "Screen".
struct FakeDatabaseManager final : IDatabaseManager {
  template <typename T>
  using RowTask = Platform::Task<std::shared_ptr<T>>;

  [[nodiscard]] std::shared_ptr<Client::KelvoraClient> Client() const override { return client; }
  RowTask<Client::Tables::DbFieldMaster> GetField(ScreenName screen, const std::string& fieldName) override {
    return Lookup(fields, Platform::ToString(screen) + "/" + fieldName);
  }
  RowTask<Client::Tables::DbFieldMaster> GetAppField(const std::string& fieldName) override {
    return Lookup(appFields, "App/" + fieldName);
  }
  RowTask<Client::Tables::DbFeatureMaster> GetFeature(ScreenName screen) override {
    return Lookup(features, Platform::ToString(screen));
  }
  void StartCompleted() override { ++startsCompleted; }

  std::shared_ptr<Client::KelvoraClient> client;
  std::map<std::string, RowTask<Client::Tables::DbFieldMaster>> fields;
  std::map<std::string, RowTask<Client::Tables::DbFieldMaster>> appFields;
  std::map<std::string, RowTask<Client::Tables::DbFeatureMaster>> features;
  std::vector<std::string> lookups;
  int startsCompleted = 0;

 private:
  template <typename T>
  RowTask<T> Lookup(const std::map<std::string, RowTask<T>>& rows, const std::string& key) {
    lookups.push_back(key);
    const auto found = rows.find(key);
    if (found == rows.end())
      throw Platform::KeyNotFoundException(
          Platform::Format("The given key '{0}' was not present in the dictionary.", key));
    return found->second;
  }
};
// The signed-in role (none: nobody), or a failure that reading it throws.
struct FakeMemberManager final : IMemberManager {
  [[nodiscard]] bool SignedIn() const override {
    if (failure) std::rethrow_exception(failure);
    return current != nullptr;
  }
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberRoleMaster> Current() const override {
    if (failure) std::rethrow_exception(failure);
    if (!current)
      throw Platform::InvalidOperationException("Attempted to access signed-in member when no member is signed in.");
    return current;
  }
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberData> CurrentData() const override {
    (void)Current();
    return currentData;
  }
  [[nodiscard]] bool AdminMode() const noexcept override { return adminMode; }
  // Answers autoSignIn (after counting the call).
  Platform::Task<bool> AutoSignIn() override {
    ++autoSignIns;
    return Platform::Task<bool>::FromResult(autoSignIn);
  }
  // Contacts by temporary member number, numbered from -2 down.
  std::int64_t CreateTempID(std::shared_ptr<Data::DeviceContact> contact) override {
    contacts.push_back(std::move(contact));
    return -100 * (static_cast<std::int64_t>(contacts.size()) + 1);
  }
  [[nodiscard]] std::shared_ptr<Data::DeviceContact> GetContactFromTempID(std::int64_t memberRoleID) const override {
    const auto index = -(memberRoleID / 100) - 2;
    return index >= 0 && index < static_cast<std::int64_t>(contacts.size()) ? contacts[static_cast<std::size_t>(index)]
                                                                            : nullptr;
  }
  void ClearTempIDs() override { contacts.clear(); }

  std::shared_ptr<Client::Tables::DbMemberRoleMaster> current;
  std::shared_ptr<Client::Tables::DbMemberData> currentData;
  std::vector<std::shared_ptr<Data::DeviceContact>> contacts;
  std::exception_ptr failure;
  bool autoSignIn = false;
  bool adminMode = false;
  int autoSignIns = 0;
};
// Records each photo asked for (its path and image) and answers at once.
struct FakePhotoManager final : IPhotoManager {
  Platform::Task<> GetPhoto(const std::string& photoPath, std::shared_ptr<Platform::Image> image) override {
    requests.emplace_back(photoPath, std::move(image));
    return Platform::Task<>::CompletedTask();
  }

  std::vector<std::pair<std::string, std::shared_ptr<Platform::Image>>> requests;
};
// Answers the rows it holds by id (any other id fails as the graph does), their colour as
// white and no parents or children; the primary spheres are the test's.
struct FakeSphereManager final : ISphereManager {
  [[nodiscard]] SpherePtr Item(std::int64_t sphereID) const override {
    const auto found = rows.find(sphereID);
    if (found == rows.end())
      throw Platform::KeyNotFoundException(
          Platform::Format("The given key '{0}' was not present in the dictionary.", sphereID));
    return found->second;
  }
  [[nodiscard]] std::shared_ptr<Data::SphereNode> GetNode(std::int64_t sphereID) const override {
    (void)Item(sphereID);
    throw Platform::NotSupportedException("The fake sphere manager has no graph nodes.");
  }
  [[nodiscard]] Platform::Color GetColor(std::int64_t sphereID) override {
    (void)Item(sphereID);
    return Platform::Color::White();
  }
  [[nodiscard]] SphereList GetParentSpheres(std::int64_t) const override { return {}; }
  [[nodiscard]] SphereList GetChildSpheres(std::int64_t) const override { return {}; }
  [[nodiscard]] int IndexOf(std::int64_t sphereID) const override {
    for (std::size_t i = 0; i < primary.size(); ++i)
      if (primary[i]->RowID() == sphereID) return static_cast<int>(i);
    return -1;
  }
  [[nodiscard]] SpherePtr ElementAt(int index) const override { return primary.at(static_cast<std::size_t>(index)); }
  [[nodiscard]] const SphereList& PrimarySpheres() const override { return primary; }

  std::map<std::int64_t, SpherePtr> rows;
  SphereList primary;
};
// The current activity task and the activity it answers (null: none); every read is counted.
struct FakeProjectManager final : IProjectManager {
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberTasks> CurrentActivityTask() const override {
    ++taskReads;
    return currentTask;
  }
  Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>> GetCurrentActivity() override {
    ++activityReads;
    return activity;
  }

  std::shared_ptr<Client::Tables::DbMemberTasks> currentTask;
  Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>> activity =
      Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>>::FromResult(nullptr);
  mutable int taskReads = 0;
  int activityReads = 0;
};

class ShellTest : public AppTest {
 protected:
  ShellTest() {
    AppManager::Reset();
    AppManager::SetScreens(screens);
    UI::Popups::RegisterPopupTemplates();
    popupManager = std::make_shared<AppManager::PopupManager>();
    AppManager::SetPopups(popupManager);
    AppManager::SetEmails(emails);
    AppManager::SetDatabase(database);
    AppManager::SetMembers(members);
    AppManager::SetPhotos(photos);
    AppManager::SetSpheres(spheres);
    AppManager::SetProjects(projects);
  }
  ~ShellTest() override { AppManager::Reset(); }

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::PopupManager> popupManager;
  std::shared_ptr<FakeEmailManager> emails = std::make_shared<FakeEmailManager>();
  std::shared_ptr<FakeDatabaseManager> database = std::make_shared<FakeDatabaseManager>();
  std::shared_ptr<FakeMemberManager> members = std::make_shared<FakeMemberManager>();
  std::shared_ptr<FakePhotoManager> photos = std::make_shared<FakePhotoManager>();
  std::shared_ptr<FakeSphereManager> spheres = std::make_shared<FakeSphereManager>();
  std::shared_ptr<FakeProjectManager> projects = std::make_shared<FakeProjectManager>();
};

}  // namespace Kelvora::App::Testing
