// ShellTest: the fixture of the app-shell tests: a fresh engine, every platform service faked
// (AppTest), a fresh AppManager in the Screens slot, the templates of all popups and a popup
// manager over them in the Popups slot, and a fake in every other manager slot, all reset per
// test. Each fake implements its slot's whole interface: a widget or screen test scripts what
// it must answer and reads what it was asked.
//
//   class Header : public Kelvora::App::Testing::ShellTest {};
//   TEST_F(Header, ...) { emails->sent ...; AppManager::Screens()->CurrentScreen(); }
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Data/SphereGraph.h"
#include "Kelvora.App/Data/SphereNode.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Popup/PopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbZipCodes.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/UI/Image.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Testing {

// What a fake was asked, one line per call ("GetRole:4201"); any thread.
class CallLog {
 public:
  // Const, with mutable members behind it, so that const overrides such as GetMembership can
  // record their calls too.
  void Record(std::string call) const {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Hands out a copy made under the lock; the caller can walk through it while other threads go on
  // recording.
  [[nodiscard]] std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> calls_;
};

// The answer a test scripted for a key, else `missing` thrown.
template <typename Map, typename Key, typename Failure>
typename Map::mapped_type Scripted(const Map& answers, const Key& key, Failure missing) {
  // `missing` is a callable and not an exception object, so the message is built only when the key
  // is absent. The answer is returned by value, which for the pointers and tasks stored here means
  // a shared row or task.
  const auto found = answers.find(key);
  if (found == answers.end()) throw missing();
  return found->second;
}

// Returned, not thrown, because Scripted does the throwing. Key 12 gives "The given key '12' was
// not present in the dictionary."
inline Platform::KeyNotFoundException NotInDictionary(const std::string& key) {
  return Platform::KeyNotFoundException(
      Platform::Format("The given key '{0}' was not present in the dictionary.", key));
}

// The e-mail manager's address rules in short, and every e-mail recorded instead of sent.
class FakeEmailManager final : public IEmailManager, public CallLog {
 public:
  // Goes to a list of its own and not to the call log, so a test reads it with ErrorReports() and
  // Calls() stays without it.
  Platform::Task<> SendErrorEmail(std::string message) override {
    std::lock_guard lock(mutex_);
    errorReports_.push_back(std::move(message));
    return Platform::Task<>::CompletedTask();
  }
  // Records the meeting and its receiver.
  Platform::Task<> SendMeetingEmail(std::shared_ptr<Data::MeetConnection> meeting,
                                    std::shared_ptr<Client::Tables::DbMemberRoleMaster> toRole) override {
    // Kept as a pair of pointers, so a test can look into the very meeting and role that were
    // passed. Nothing is added to Calls().
    std::lock_guard lock(mutex_);
    meetings_.emplace_back(std::move(meeting), std::move(toRole));
    return Platform::Task<>::CompletedTask();
  }
  // The other sends record "Kind:address" (the receiver's Email for a role).
  Platform::Task<> SendPasswordRecovery(std::string email, std::string, RolePtr) override {
    // The two unnamed parameters are ignored; the log line carries the address alone.
    Record("PasswordRecovery:" + email);
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> SendConnectionEmail(ConnectionPtr, RolePtr toRole,
                                       std::optional<std::vector<std::string>> ccAddresses) override {
    // An empty list of copies is accepted, an absent one is not. The throw comes straight from the
    // call, before Record, so a refused send leaves no line.
    if (!ccAddresses) throw Platform::ArgumentNullException("ccAddresses");
    Record("Connection:" + AddressOf(toRole));
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> SendInviteEmail(ConnectionPtr, RolePtr toRole, std::string) override {
    // AddressOf runs before Record, so a null role throws and nothing is logged.
    Record("Invite:" + AddressOf(toRole));
    return Platform::Task<>::CompletedTask();
  }

  [[nodiscard]] bool IsValidAddress(const std::string& text) const override {
    std::optional<Data::MailAddress> address;
    return TryParseAddress(text, address) && address->Address == Lower(text);
  }

  // Handles two forms. With a '<' the address is what stands between the brackets and the rest is
  // the text before them; otherwise the words are searched with TryExtractAddress.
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
    // Trimmed first, so that blanks at either end do not become empty words in the remaining text.
    if (!TryExtractAddress(Trim(text), word, others)) return false;
    address = Data::MailAddress{Lower(word), others};
    return true;
  }

  bool TryExtractAddress(const std::string& text, std::string& addressWord, std::string& otherWords) const override {
    addressWord.clear();
    otherWords.clear();
    std::vector<std::string> words;
    std::size_t start = 0;
    // Cuts at each single blank, so n blanks give n + 1 words, and two blanks in a row give an
    // empty word between them. Empty text gives one empty word, which holds no '@' and so is not
    // taken for an address.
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
  // A role without an e-mail gives an empty address, so the log line ends after the colon; a null
  // role throws.
  static std::string AddressOf(const RolePtr& role) {
    if (!role) throw Platform::ArgumentNullException("toRole");
    return role->Email().value_or("");
  }
  // Looks at the first '@' and wants something on both sides of it. "a@b" passes; "nobody@" fails
  // because its '@' at 6 is the last of 7 characters.
  static bool CouldBeAddress(const std::string& s) {
    const auto at = s.find('@');
    return at != std::string::npos && at != 0 && at != s.size() - 1;
  }
  // Removes blanks but not tabs. Text of blanks alone returns early, since there is no first
  // character to cut from.
  static std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
  }
  static std::string Lower(std::string s) {
    // Going through unsigned char matters: std::tolower is undefined for the negative values that
    // bytes above 127 have where char is signed.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  // A different mutex from the private one in CallLog that shares its name. This one guards the
  // two lists below, the other guards the log lines, and no method holds both.
  mutable std::mutex mutex_;
  std::vector<std::string> errorReports_;
  std::vector<SentMeeting> meetings_;
};

// The database client to wait for (none: nothing to wait for); the field and feature rows by
// name as tasks (an unknown name throws KeyNotFoundException at once), each lookup recorded as
// "Screen/Field name", "App/Field name" or "Screen"; the other catalogue rows as the test sets
// them. Hashtags are found by lower-cased name and made (not sent) when asked for; permission
// sets are copied from `permissions` by key.
struct FakeDatabaseManager final : IDatabaseManager {
  [[nodiscard]] std::shared_ptr<Client::KelvoraClient> Client() const override { return client; }
  // The key is the screen's name, a slash and the field's name, such as "Main/About". The same map
  // serves GetAppField, which puts "App" where the screen would be.
  RowTask<Client::Tables::DbFieldMaster> GetField(ScreenName screen, const std::string& fieldName) override {
    return Lookup(fields, Platform::ToString(screen) + "/" + fieldName);
  }
  RowTask<Client::Tables::DbFieldMaster> GetAppField(const std::string& fieldName) override {
    return Lookup(fields, "App/" + fieldName);
  }
  // Features have one row per screen, so the screen's name alone is the key, in a map of its own.
  RowTask<Client::Tables::DbFeatureMaster> GetFeature(ScreenName screen) override {
    return Lookup(features, Platform::ToString(screen));
  }
  // A counter and not a flag, so that a test can tell one completed start from several.
  void StartCompleted() override { ++startsCompleted; }
  [[nodiscard]] std::vector<std::shared_ptr<Client::Tables::DbESRBMaster>> Ratings() const override { return ratings; }
  [[nodiscard]] std::vector<std::shared_ptr<Client::Tables::DbRelationReputationCategories>> RelRepCategories()
      const override {
    return categories;
  }

  RowTask<Client::Tables::DbHashtagMaster> GetHashtagOrDefault(std::string hashtag) override {
    // Held names are looked at first and win over a row in `hashtags`. A test can put an
    // unfinished task here to keep the lookup waiting.
    if (const auto held = heldHashtags.find(Lower(hashtag)); held != heldHashtags.end()) return held->second;
    const auto found = hashtags.find(Lower(hashtag));
    // An unknown hashtag is answered with a null row, unlike a field or feature, whose lookup
    // throws.
    return RowTask<Client::Tables::DbHashtagMaster>::FromResult(found == hashtags.end() ? nullptr : found->second);
  }
  Platform::Task<bool> HashtagExists(std::string hashtag) override {
    // Asks `hashtags` alone; a name present only in `heldHashtags` does not count as existing.
    return Platform::Task<bool>::FromResult(hashtags.contains(Lower(hashtag)));
  }
  RowTask<Client::Tables::DbHashtagMaster> GetHashtag(std::string hashtag) override {
    // Checked before the map is touched, because operator[] below would leave an entry without a
    // row for a refused name.
    if (!HashtagValid(hashtag))
      throw Platform::ArgumentException(Platform::Format("\"{0}\" is not a valid hashtag.", hashtag), "hashtag");
    // The reference is to the map's own slot, so a new row is stored by assigning it. "#Ab" and
    // "#ab" lead to the same slot, and asking again returns the same row.
    auto& row = hashtags[Lower(hashtag)];
    if (!row) {
      row = Client::DbRow::Create<Client::Tables::DbHashtagMaster>(Client::DbStatusMasterKeys::Active);
      row->SetName(Lower(hashtag));
    }
    return RowTask<Client::Tables::DbHashtagMaster>::FromResult(row);
  }
  RowTask<Client::Tables::DbZipCodes> GetZip(std::string zip) override {
    // An exact match on the text as given; an unknown zip gives a null row and no exception.
    const auto found = zips.find(zip);
    return RowTask<Client::Tables::DbZipCodes>::FromResult(found == zips.end() ? nullptr : found->second);
  }
  // Returns a deep copy, so a caller that edits the result leaves the row in `permissions` as the
  // test set it. The call is recorded before the lookup, so an id that throws shows up in
  // `lookups` too.
  RowTask<Client::Tables::DbPermissionsMaster> CopyPermissions(std::int64_t rowID) override {
    lookups.push_back("CopyPermissions:" + std::to_string(rowID));
    const auto set = Scripted(permissions, rowID, [rowID] { return NotInDictionary(std::to_string(rowID)); });
    return RowTask<Client::Tables::DbPermissionsMaster>::FromResult(set->DeepCopy());
  }
  RowTask<Client::Tables::DbPermissionsMaster> CopyPermissions(
      std::shared_ptr<Client::Tables::DbPermissionsMaster> set) override {
    // This overload copies the given set without looking at `permissions`, and it adds no line to
    // `lookups`.
    if (!set) throw Platform::ArgumentNullException("permissions");
    return RowTask<Client::Tables::DbPermissionsMaster>::FromResult(set->DeepCopy());
  }

  // The field row named name on screen ("CloseApplication", "App", ...), answered at once; its
  // rowID, name and a maximum of 40 unless columns say otherwise.
  void PutField(const std::string& screen, const std::string& name, nlohmann::json columns = nlohmann::json::object()) {
    // Counted from the rows already present. The 14 content rows take 81 to 94, so the first row
    // added gets 114 and a second one 115. The columns are a by-value parameter, so filling in
    // defaults leaves the caller's object alone.
    if (!columns.contains("rowID")) columns["rowID"] = 100 + static_cast<int>(fields.size());
    if (!columns.contains("name")) columns["name"] = name;
    if (!columns.contains("maxCharacters")) columns["maxCharacters"] = 40;
    fields[screen + "/" + name] = RowTask<Client::Tables::DbFieldMaster>::FromResult(FieldRow(columns));
  }

  std::shared_ptr<Client::KelvoraClient> client;
  // The app-wide rows of the content popups' fields are there from the start.
  std::map<std::string, RowTask<Client::Tables::DbFieldMaster>> fields = ContentPopupFields();
  std::map<std::string, RowTask<Client::Tables::DbFeatureMaster>> features;
  std::vector<std::shared_ptr<Client::Tables::DbESRBMaster>> ratings;
  std::vector<std::shared_ptr<Client::Tables::DbRelationReputationCategories>> categories;
  std::map<std::string, std::shared_ptr<Client::Tables::DbHashtagMaster>> hashtags;  // by lower-cased name
  // Lookups of these lower-cased names answer the test's task instead (GetHashtagOrDefault).
  std::map<std::string, RowTask<Client::Tables::DbHashtagMaster>> heldHashtags;
  std::map<std::string, std::shared_ptr<Client::Tables::DbZipCodes>> zips;
  std::map<std::int64_t, std::shared_ptr<Client::Tables::DbPermissionsMaster>> permissions;
  // Field and feature keys and permission ids in the order asked, failed ones included. Hashtag
  // and zip lookups are not noted here.
  std::vector<std::string> lookups;
  int startsCompleted = 0;

  // Static because it initializes the `fields` member, before the object is complete. Each fake
  // gets its own map, so a test can change rows freely.
  static std::map<std::string, RowTask<Client::Tables::DbFieldMaster>> ContentPopupFields() {
    std::map<std::string, RowTask<Client::Tables::DbFieldMaster>> rows;
    // Raised before use, so the five description rows get 81 to 85 and the labelled rows continue
    // with 86 to 94.
    int rowID = 80;
    for (const char* name : {"Short Desc", "Long Desc", "Document Name", "Document Link", "About"})
      rows["App/" + std::string(name)] = RowTask<Client::Tables::DbFieldMaster>::FromResult(
          FieldRow({{"rowID", ++rowID}, {"name", name}, {"maxCharacters", 400}}));
    // The role picker's and the permission boxes' rows: titles and labels in Value1 (and Value2).
    const std::pair<const char*, nlohmann::json> labelled[] = {
        {"Qualifications", {{"maxCharacters", 400}}},
        {"New Role Name", {{"maxCharacters", 40}, {"jsonValue", R"({"InvalidAlert": "That role exists"})"}}},
        {"Pick Role Window", {{"value1", "Pick a Role"}, {"value2", "New Role"}}},
        {"View", {{"value1", "View"}}},
        {"View Permissions", {{"value1", "View Permissions"}}},
        {"Add", {{"value1", "Add"}}},
        {"Edit", {{"value1", "Edit"}}},
        {"Delete", {{"value1", "Delete"}}},
        {"Edit Permissions", {{"value1", "Edit Permissions"}}}};
    // The binding copies each pair, since the array is const and the columns are completed below.
    // "Qualifications" brings its own maximum of 400; rows without one get 40.
    for (auto [name, columns] : labelled) {
      columns["rowID"] = ++rowID;
      columns["name"] = name;
      if (!columns.contains("maxCharacters")) columns["maxCharacters"] = 40;
      rows["App/" + std::string(name)] = RowTask<Client::Tables::DbFieldMaster>::FromResult(FieldRow(columns));
    }
    return rows;
  }

 private:
  template <typename T>
  RowTask<T> Lookup(const std::map<std::string, RowTask<T>>& rows, const std::string& key) {
    // Noted before the search, so a name that is not found and throws is still visible to the
    // test. The stored task itself is returned, which lets a test put in one that finishes later.
    lookups.push_back(key);
    return Scripted(rows, key, [&key] { return NotInDictionary(key); });
  }
  static std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
};

// The signed-in role (none: nobody), or a failure that reading it throws; member rows, pending
// connections and cards as the test puts them in; every call that asks or changes something
// recorded ("GetRole:4201", "Send", "SignIn:ana@example.org", ...). A missing role or account
// fails as the member manager does.
struct FakeMemberManager final : IMemberManager, CallLog {
  using RequestLists = std::map<const void*, RequestList>;
  using SuggestionLists = std::map<const void*, SuggestionList>;

  [[nodiscard]] bool SignedIn() const override {
    // A scripted failure comes before everything else, even with a role set, so that a test can
    // make reading the sign-in state fail.
    if (failure) std::rethrow_exception(failure);
    return current != nullptr;
  }
  [[nodiscard]] RolePtr Current() const override {
    if (failure) std::rethrow_exception(failure);
    if (!current) NotSignedIn();
    return current;
  }
  // Needs two things from the test: `current`, and an entry in `accounts` under that role's member
  // number. Setting `current` alone makes this throw NoMember; SignIn with a role and its account
  // fills both.
  [[nodiscard]] DataPtr CurrentData() const override {
    if (failure) std::rethrow_exception(failure);
    if (!current) NotSignedIn();
    return Scripted(accounts, current->GetMember(), [this] { return NoMember(current->GetMember()); });
  }
  [[nodiscard]] bool AdminMode() const override { return adminMode; }
  void SetAdminMode(bool value) override { adminMode = value; }

  using IMemberManager::GetMembership;
  // The using-declaration above keeps the base class's other GetMembership overloads callable,
  // which this override would hide by its name.
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMembershipTypes> GetMembership(std::int32_t key) const override {
    Record("GetMembership:" + std::to_string(key));
    return Scripted(memberships, key, [key] { return NotInDictionary(std::to_string(key)); });
  }
  [[nodiscard]] Client::ConditionPtr MemberOrgOnlyCondition() const override { return orgOnly; }

  // Logs the same "GetData:" line as GetData, so the log does not tell the two apart. An unknown
  // member gives a false result here and an exception there.
  Platform::Task<Data::TryResult<DataPtr>> TryGetData(std::int64_t member) override {
    Record("GetData:" + std::to_string(member));
    const auto found = accounts.find(member);
    return Platform::Task<Data::TryResult<DataPtr>>::FromResult(
        found == accounts.end() ? Data::TryResult<DataPtr>(false) : Data::TryResult<DataPtr>(found->second));
  }
  Platform::Task<DataPtr> GetData(std::int64_t member) override {
    Record("GetData:" + std::to_string(member));
    // The exception for an unknown member leaves the call itself; no faulted task is returned.
    return Platform::Task<DataPtr>::FromResult(Scripted(accounts, member, [member] { return NoMember(member); }));
  }
  Platform::Task<Data::TryResult<RolePtr>> TryGetRole(std::int64_t memberRoleID) override {
    Record("GetRole:" + std::to_string(memberRoleID));
    const auto found = roles.find(memberRoleID);
    return Platform::Task<Data::TryResult<RolePtr>>::FromResult(
        found == roles.end() ? Data::TryResult<RolePtr>(false) : Data::TryResult<RolePtr>(found->second));
  }
  // Walks the roles in order of id and takes the first with this e-mail. The comparison respects
  // case, and a role without an e-mail does not match.
  Platform::Task<Data::TryResult<RolePtr>> TryGetRole(const std::string& email) override {
    Record("GetRole:" + email);
    for (const auto& [id, role] : roles)
      if (role->Email() == email) return Platform::Task<Data::TryResult<RolePtr>>::FromResult(role);
    return Platform::Task<Data::TryResult<RolePtr>>::FromResult(Data::TryResult<RolePtr>(false));
  }
  Platform::Task<RolePtr> GetRole(std::int64_t memberRoleID) override {
    Record("GetRole:" + std::to_string(memberRoleID));
    // An unknown id throws from the call, whereas TryGetRole answers false under the same log
    // line.
    return Platform::Task<RolePtr>::FromResult(
        Scripted(roles, memberRoleID, [memberRoleID] { return NoRole(memberRoleID); }));
  }
  // The held roles of the account's member, of the ids, or all of them (for a query).
  Platform::Task<RoleList> GetRoles(DataPtr account) override {
    if (!account) throw Platform::ArgumentNullException("account");
    Record("GetRoles:" + std::to_string(account->RowID()));
    RoleList found;
    for (const auto& [id, role] : roles)
      if (role->GetMember() == account->RowID()) found.push_back(role);
    return Platform::Task<RoleList>::FromResult(std::move(found));
  }
  // Follows the order of the ids given. Unknown ids are left out, and an id given twice returns
  // its role twice.
  Platform::Task<RoleList> GetRoles(std::vector<std::int64_t> memberRoleIDs) override {
    Record("GetRoles");
    RoleList found;
    for (const auto id : memberRoleIDs)
      if (const auto role = roles.find(id); role != roles.end()) found.push_back(role->second);
    return Platform::Task<RoleList>::FromResult(std::move(found));
  }
  // The query is not evaluated: a test controls the answer through what it puts into `roles`.
  Platform::Task<RoleList> GetRoles(Client::WhereQueryPtr) override {
    Record("GetRoles:query");
    RoleList found;
    for (const auto& [id, role] : roles) found.push_back(role);
    return Platform::Task<RoleList>::FromResult(std::move(found));
  }

  // The lists' answers, by the list object a role hands out (empty when not set).
  Platform::Task<RequestList> GetReq(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemRequestedConnectionIn>> source) override {
    // The address of the list object is the key, so the test must use the same object that the
    // role hands out, not an equal copy. As the keys are plain addresses, incoming and outgoing
    // lists can share one map.
    return Pending(requests, source.get(), "GetReq");
  }
  Platform::Task<RequestList> GetReq(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemRequestedConnectionOut>> source) override {
    return Pending(requests, source.get(), "GetReq");
  }
  Platform::Task<SuggestionList> GetSug(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemSuggestedConnectionIn>> source) override {
    return Pending(suggestions, source.get(), "GetSug");
  }
  Platform::Task<SuggestionList> GetSug(
      std::shared_ptr<Client::DbList<Client::Tables::DbMemSuggestedConnectionOut>> source) override {
    return Pending(suggestions, source.get(), "GetSug");
  }

  // Every card for a search by query; the cards of the ids the test holds, in the given order.
  Platform::Task<CardList> SearchActiveMembers(Client::WhereQueryPtr) override {
    // The query is ignored here as well, so all cards come back in order of id.
    Record("SearchActiveMembers");
    CardList found;
    for (const auto& [id, card] : cards) found.push_back(card);
    return Platform::Task<CardList>::FromResult(std::move(found));
  }
  Platform::Task<CardList> SearchMembers(std::vector<std::int64_t> memberRoleIDs) override {
    Record("SearchMembers");
    CardList found;
    for (const auto id : memberRoleIDs)
      if (const auto card = cards.find(id); card != cards.end()) found.push_back(card->second);
    return Platform::Task<CardList>::FromResult(std::move(found));
  }
  // Unlike SearchMembers, which leaves unknown ids out, this one throws when no card is held for
  // the id.
  Platform::Task<Client::DbRowColumns> SearchMember(std::int64_t memberRoleID) override {
    Record("SearchMember:" + std::to_string(memberRoleID));
    return Platform::Task<Client::DbRowColumns>::FromResult(Scripted(
        cards, memberRoleID, [] { return Platform::InvalidOperationException("Sequence contains no elements"); }));
  }

  // Contacts by temporary member number, numbered from -2 down.
  std::int64_t CreateTempID(std::shared_ptr<Data::DeviceContact> contact) override {
    contacts.push_back(std::move(contact));
    // The size is read after the push, so the first contact gets -200 and the second -300. Steps
    // of 100 leave the last two digits for a role number.
    return -100 * (static_cast<std::int64_t>(contacts.size()) + 1);
  }
  // Undoes CreateTempID: -200 / 100 is -2, which gives index 0, and -300 gives 1. Division rounds
  // toward zero, so -201 still finds the first contact. A real id such as 4201 gives -44 and
  // therefore null.
  [[nodiscard]] std::shared_ptr<Data::DeviceContact> GetContactFromTempID(std::int64_t memberRoleID) const override {
    const auto index = -(memberRoleID / 100) - 2;
    return index >= 0 && index < static_cast<std::int64_t>(contacts.size()) ? contacts[static_cast<std::size_t>(index)]
                                                                            : nullptr;
  }
  // Numbering depends on the list's size, so it starts again at -200 and an old number may then
  // stand for a new contact.
  void ClearTempIDs() override { contacts.clear(); }

  // Records the connection and answers `invited`.
  Platform::Task<Data::ReceiverTypes> Send(
      std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> connection) override {
    // Requested and suggested connections go into the same list through their common interface, in
    // the order they were sent.
    sent.push_back(std::move(connection));
    Record("Send");
    return Platform::Task<Data::ReceiverTypes>::FromResult(invited);
  }
  Platform::Task<Data::ReceiverTypes> Send(
      std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> connection) override {
    sent.push_back(std::move(connection));
    Record("Send");
    return Platform::Task<Data::ReceiverTypes>::FromResult(invited);
  }

  // A sign-in makes the role current (no screen is opened); a sign-out forgets it.
  Platform::Task<> SignIn(DataPtr data, RolePtr role, bool roleSwitch) override {
    // Both checks come before Record, so a refused sign-in leaves neither a log line nor changed
    // state.
    if (!data) throw Platform::ArgumentNullException("data");
    if (!role) throw Platform::ArgumentNullException("role");
    // roleSwitch changes nothing but this line: "SwitchTo:4201" instead of "SignIn:4201".
    Record(std::string(roleSwitch ? "SwitchTo:" : "SignIn:") + std::to_string(role->MemberRoleID()));
    // Account and role are stored as well as made current, so that later GetData, GetRole and
    // CurrentData calls find them. The role is moved last because its id is still needed as a key.
    accounts[data->RowID()] = data;
    roles[role->MemberRoleID()] = role;
    current = std::move(role);
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> SignIn(std::string email, std::string, bool) override {
    // Signs nobody in: `current` stays as it is, and a test that needs a role afterwards sets it.
    Record("SignIn:" + email);
    return Platform::Task<>::CompletedTask();
  }
  // Answers autoSignIn (after counting the call), or throws the next of autoSignInFailures.
  Platform::Task<bool> AutoSignIn() override {
    ++autoSignIns;
    // One failure is used up per call. With two queued, the first two calls fail and the third
    // answers `autoSignIn`. The failure sits in the returned task, so it appears when the task is
    // awaited.
    if (!autoSignInFailures.empty()) {
      auto failure = autoSignInFailures.front();
      autoSignInFailures.pop_front();
      return Platform::Task<bool>::FromException(failure);
    }
    return Platform::Task<bool>::FromResult(autoSignIn);
  }
  void SignOut() override {
    Record("SignOut");
    // Only the current role is dropped; the held roles and accounts and the admin mode stay for a
    // later sign-in.
    current.reset();
  }
  Platform::Task<bool> CheckMemberExists(std::string email) override {
    Record("CheckMemberExists:" + email);
    // An address counts as a member when it has an entry in `passwords`, whether or not a role
    // carries it.
    return Platform::Task<bool>::FromResult(passwords.contains(email));
  }
  Platform::Task<bool> CheckPassword(std::string email, std::string password) override {
    Record("CheckPassword:" + email);
    const auto found = passwords.find(email);
    // An unknown address and a wrong password both answer false. The log line holds the address
    // and leaves the password out.
    return Platform::Task<bool>::FromResult(found != passwords.end() && found->second == password);
  }
  Platform::Task<> RecoverPassword(std::string email) override {
    Record("RecoverPassword:" + email);
    return Platform::Task<>::CompletedTask();
  }

  // The account being created and its roles are rows of the database slot's client (not sent).
  DataPtr CreateTempData(RolePtr& firstRole, Client::DbStatusMasterKeys dataStatus) override {
    Record("CreateTempData");
    // Must be set before CreateTempRole, which refuses to work without it. The roles of an earlier
    // attempt are cleared first, so the first new role is at index 0 of `tempRoles`.
    tempData = DbMemberData::Create(dataStatus);
    tempRoles.clear();
    firstRole = CreateTempRole(Client::DbStatusMasterKeys::Active);
    return tempData;
  }
  RolePtr CreateTempRole(Client::DbStatusMasterKeys status) override {
    if (!tempData)
      throw Platform::InvalidOperationException(
          "Attempted to add a temporary role when CreateTempData has not been called.");
    // Taken from the Database slot, so a test that creates roles has to give the fake database a
    // client first; otherwise the call throws.
    const auto client = AppManager::Database()->Client();
    if (!client) throw Platform::InvalidOperationException("The fake member manager makes roles on the slot's client.");
    tempRoles.push_back(DbMemberRoleMaster::Create(*client, DbMemberRoleMaster::None, status));
    return tempRoles.back();
  }
  Platform::Task<> InsertTempMember() override {
    // Records the call and nothing more. The temporary account and roles are not copied into
    // `accounts` and `roles`.
    Record("InsertTempMember");
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> InsertRole(RolePtr role) override {
    if (!role) throw Platform::ArgumentNullException("role");
    Record("InsertRole");
    // Held from now on, so GetRole finds it by id. A role already held under the same id is
    // replaced.
    roles[role->MemberRoleID()] = role;
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> Deactivate(DataPtr account) override {
    if (!account) throw Platform::ArgumentNullException("account");
    // The account stays in `accounts`; a test checks the log line, not a changed row.
    Record("Deactivate:" + std::to_string(account->RowID()));
    return Platform::Task<>::CompletedTask();
  }

  RolePtr current;
  // While set, SignedIn, Current and CurrentData rethrow it. Other calls do not look at it.
  std::exception_ptr failure;
  bool adminMode = false;
  std::map<std::int64_t, RolePtr> roles;     // by member-role id
  std::map<std::int64_t, DataPtr> accounts;  // by member number
  std::map<std::int32_t, std::shared_ptr<Client::Tables::DbMembershipTypes>> memberships;
  Client::ConditionPtr orgOnly;
  RequestLists requests;        // by the index list the role hands out
  SuggestionLists suggestions;  // likewise
  std::map<std::int64_t, Client::DbRowColumns> cards;
  std::vector<std::shared_ptr<Client::IDbPendConnection>> sent;
  // The answer of both Send overloads, set by the test before the call.
  Data::ReceiverTypes invited = Data::ReceiverTypes::NoneInvited;
  std::map<std::string, std::string> passwords;  // the addresses of members, with their passwords
  DataPtr tempData;
  RoleList tempRoles;
  std::vector<std::shared_ptr<Data::DeviceContact>> contacts;
  bool autoSignIn = false;
  std::deque<std::exception_ptr> autoSignInFailures;
  int autoSignIns = 0;

 private:
  // Marked noreturn because it throws on every path, so callers need no return value after it.
  [[noreturn]] static void NotSignedIn() {
    throw Platform::InvalidOperationException("Attempted to access signed-in member when no member is signed in.");
  }
  static Platform::KeyNotFoundException NoMember(std::int64_t member) {
    return Platform::KeyNotFoundException(Platform::Format("No member with ID {0} was found.", member));
  }
  static Platform::KeyNotFoundException NoRole(std::int64_t memberRoleID) {
    return Platform::KeyNotFoundException(Platform::Format("No member role with ID {0} was found.", memberRoleID));
  }
  // Serves the four list getters. A null list throws before anything is recorded; a list with no
  // scripted answer gives an empty one, so a test sets up only the lists it cares about.
  template <typename List>
  Platform::Task<List> Pending(const std::map<const void*, List>& answers, const void* source, const char* call) {
    if (!source) throw Platform::ArgumentNullException("source");
    Record(call);
    const auto found = answers.find(source);
    return Platform::Task<List>::FromResult(found == answers.end() ? List{} : found->second);
  }
};

// Records each photo asked for (its path and image) and answers at once (unless holdLoads): a
// sprite the test put under the path (else none; shown in the image asked with), the row's
// storage path for a save, `picked` for a pick.
struct FakePhotoManager final : IPhotoManager, CallLog {
  Platform::Task<SpritePtr> GetPhoto(std::string photoPath) override {
    // An empty path is refused before Record, so it does not show up in the log.
    if (photoPath.empty()) throw Platform::ArgumentNullException("photoPath");
    Record("GetPhoto:" + photoPath);
    // operator[] creates the source on the first request, so the test can complete held[path]
    // before or after the photo is asked for. Two requests for one path wait on the same source.
    if (holdLoads) return held[photoPath].GetTask();  // answered by the test, in any order
    const auto found = sprites.find(photoPath);
    return Platform::Task<SpritePtr>::FromResult(found == sprites.end() ? nullptr : found->second);
  }
  Platform::Task<> GetPhoto(const std::string& photoPath, std::shared_ptr<Platform::Image> image) override {
    // A sprite put under the path is shown at once, as a finished download would show it.
    if (const auto found = sprites.find(photoPath); found != sprites.end() && image) image->SetSprite(found->second);
    // Kept in `requests` and not in the call log. The sprite is set above because the image is
    // moved away here. holdLoads has no effect on this overload.
    requests.emplace_back(photoPath, std::move(image));
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<std::string> SavePhoto(std::shared_ptr<Client::Tables::DbMemberPhotos> dbPhoto, SpritePtr photo,
                                        Data::PhotoType type) override {
    if (!dbPhoto) throw Platform::ArgumentNullException("dbPhoto");
    if (!photo) throw Platform::ArgumentNullException("photo");
    // Worked out before the row is moved into `saved`. The sprite is then stored under this path,
    // so a later GetPhoto with the returned path finds the saved photo.
    auto path = Extensions::GetPath(*dbPhoto, type);
    Record("SavePhoto:" + path);
    saved.emplace_back(std::move(dbPhoto), type);
    sprites[path] = std::move(photo);
    return Platform::Task<std::string>::FromResult(std::move(path));
  }
  Platform::Task<SpritePtr> PickPhoto(bool crop) override {
    // Cropping changes only the log line; the answer is `picked` either way, null unless the test
    // sets it.
    Record(crop ? "PickPhoto:crop" : "PickPhoto");
    return Platform::Task<SpritePtr>::FromResult(picked);
  }
  Platform::Task<> LoadSpriteAsset(std::string photoPath) override {
    Record("LoadSpriteAsset:" + photoPath);
    // A path with a task in `spriteLoads` waits for that task; other paths count as loaded at
    // once.
    const auto pending = spriteLoads.find(photoPath);
    return pending == spriteLoads.end() ? Platform::Task<>::CompletedTask() : pending->second;
  }
  [[nodiscard]] std::shared_ptr<Client::DbList<Client::Tables::DbMemberPhotos>> SystemImages() const override {
    return systemImages;
  }

  std::vector<std::pair<std::string, std::shared_ptr<Platform::Image>>> requests;
  std::map<std::string, SpritePtr> sprites;  // by storage path
  std::vector<std::pair<std::shared_ptr<Client::Tables::DbMemberPhotos>, Data::PhotoType>> saved;
  SpritePtr picked;
  std::shared_ptr<Client::DbList<Client::Tables::DbMemberPhotos>> systemImages;
  // With holdLoads, GetPhoto(path) waits for the test to complete held[path].
  bool holdLoads = false;
  std::map<std::string, Platform::TaskCompletionSource<SpritePtr>> held;
  std::map<std::string, Platform::Task<>> spriteLoads;  // a load the test completes (else done at once)
};
// Answers the rows it holds by id (any other id fails as the graph does), their colour as
// white and no parents or children unless the test sets them, and a node without an icon for a
// held row unless the test sets one; the primary spheres and the graph are the test's.
struct FakeSphereManager final : ISphereManager {
  [[nodiscard]] SpherePtr Item(std::int64_t sphereID) const override {
    return Scripted(rows, sphereID, [sphereID] { return NotInDictionary(std::to_string(sphereID)); });
  }
  [[nodiscard]] std::shared_ptr<Data::SphereNode> GetNode(std::int64_t sphereID) const override {
    // Read first so that an id without a row throws even if a node was set for it. Without a set
    // node each call builds a new one, so two calls return different objects.
    auto row = Item(sphereID);
    if (const auto node = nodes.find(sphereID); node != nodes.end()) return node->second;
    return std::make_shared<Data::SphereNode>(std::move(row), sphereID);
  }
  [[nodiscard]] std::shared_ptr<Data::SphereGraph> GetGraph() const override { return graph; }
  // The Item call is there for its exception: an unknown id must fail and not come back as white.
  [[nodiscard]] Platform::Color GetColor(std::int64_t sphereID) override {
    (void)Item(sphereID);
    const auto color = colors.find(sphereID);
    return color == colors.end() ? Platform::Color::White() : color->second;
  }
  // Does not go through Item, so an unknown id gives an empty list here and no exception;
  // GetChildSpheres does the same.
  [[nodiscard]] SphereList GetParentSpheres(std::int64_t sphereID) const override { return Listed(parents, sphereID); }
  [[nodiscard]] SphereList GetChildSpheres(std::int64_t sphereID) const override { return Listed(children, sphereID); }
  // Searches `primary` by row id. With rows 7 and 9 in it, 9 gives 1 and 8 gives -1, even if 8 is
  // held in `rows`.
  [[nodiscard]] int IndexOf(std::int64_t sphereID) const override {
    for (std::size_t i = 0; i < primary.size(); ++i)
      if (primary[i]->RowID() == sphereID) return static_cast<int>(i);
    return -1;
  }
  // at() throws std::out_of_range past the end. A negative index becomes a huge unsigned number in
  // the cast and throws the same way.
  [[nodiscard]] SpherePtr ElementAt(int index) const override { return primary.at(static_cast<std::size_t>(index)); }
  [[nodiscard]] const SphereList& PrimarySpheres() const override { return primary; }

  std::map<std::int64_t, SpherePtr> rows;
  SphereList primary;
  std::shared_ptr<Data::SphereGraph> graph;
  std::map<std::int64_t, Platform::Color> colors;
  std::map<std::int64_t, SphereList> parents;   // in the order GetParentSpheres answers
  std::map<std::int64_t, SphereList> children;  // in the order GetChildSpheres answers
  std::map<std::int64_t, std::shared_ptr<Data::SphereNode>> nodes;

 private:
  static SphereList Listed(const std::map<std::int64_t, SphereList>& lists, std::int64_t sphereID) {
    const auto found = lists.find(sphereID);
    return found == lists.end() ? SphereList{} : found->second;
  }
};
// The current activity task and the activity it answers (null: none), every read counted; the
// catalogue roles and projects as the test puts them in, searched by lower-cased name as the
// manager does (an added role joins its categories); every other call recorded
// ("RemoveMember:12:4201", "LoadScreen:LWTask", ...) and answered at once.
struct FakeProjectManager final : IProjectManager, CallLog {
  // The search without a text is not counted in `roleSearches`.
  [[nodiscard]] RoleList SearchRoles(Category category) override { return RolesOf(category); }
  // An exact name wins alone, even if partial matches came before it. With "Web Designer" and
  // "Designer", "designer" returns just the second and "design" returns both. The catalogue name
  // is lower-cased but the search text is not, so the caller passes it in lower case.
  [[nodiscard]] RoleList SearchRoles(Category category, const std::string& nameSearch) override {
    ++roleSearches;
    RoleList found;
    for (const auto& role : RolesOf(category)) {
      const auto name = Utilities::ToLower(role->Name().value_or(""));
      if (name == nameSearch) return {role};
      if (name.find(nameSearch) != std::string::npos) found.push_back(role);
    }
    return found;
  }
  // Whole names only, within one category. The name passed in must already be lower case, as for
  // SearchRoles.
  [[nodiscard]] bool CheckRoleExists(const std::string& roleName, Category category) override {
    for (const auto& role : RolesOf(category))
      if (Utilities::ToLower(role->Name().value_or("")) == roleName) return true;
    return false;
  }
  Platform::Task<> AddRole(std::shared_ptr<Client::Tables::DbRoleMaster> role) override {
    if (!role) throw Platform::ArgumentNullException("role");
    Record("AddRole:" + role->Name().value_or(""));
    // A role without a category list is recorded but joins no category, so searches do not find
    // it. A role with several categories is added to each of them.
    if (role->CategoryList())
      for (const auto category : role->CategoryList()->Snapshot()) roles[static_cast<Category>(category)].push_back(role);
    return Platform::Task<>::CompletedTask();
  }

  // The held rows of the ids, in order (unknown ids absent).
  Platform::Task<std::vector<ProjectPtr>> GetProjects(std::vector<std::int64_t> projectIDs) override {
    std::vector<ProjectPtr> found;
    for (const auto id : projectIDs)
      if (const auto project = projects.find(id); project != projects.end()) found.push_back(project->second);
    return Platform::Task<std::vector<ProjectPtr>>::FromResult(std::move(found));
  }
  Platform::Task<CreatedProject> CreateProject(std::shared_ptr<Client::Tables::DbMemberRoleMaster>, ProjectPtr project,
                                               Data::ProjectDefaults) override {
    if (!project) throw Platform::ArgumentNullException("project");
    Record("CreateProject");
    // The answer is what the test put into `created`. The project passed in is not added to
    // `projects`, so GetProjects does not find it through this call.
    return Platform::Task<CreatedProject>::FromResult(created);
  }
  Platform::Task<> CloseProject(ProjectPtr project) override { return Recorded("CloseProject", project); }
  Platform::Task<> Deactivate(ProjectPtr project) override { return Recorded("Deactivate", project); }

  Platform::Task<> InviteMember(ProjectPtr project, std::int64_t memberRoleID,
                                std::shared_ptr<Client::IDbPendConnection> connection,
                                std::vector<std::int64_t>) override {
    if (!project) throw Platform::ArgumentNullException("project");
    if (!connection) throw Platform::ArgumentNullException("connection");
    // Both ids are in the line, project first, such as "InviteMember:12:4201". The connection is
    // checked for null but not kept.
    Record("InviteMember:" + std::to_string(project->RowID()) + ":" + std::to_string(memberRoleID));
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> RemoveMember(std::int64_t projectID, std::int64_t memberRoleID) override {
    Record("RemoveMember:" + std::to_string(projectID) + ":" + std::to_string(memberRoleID));
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> RemoveMember(std::shared_ptr<Client::Tables::DbMemberProjects> memberProjectsRow) override {
    if (!memberProjectsRow) throw Platform::ArgumentNullException("memberProjectsRow");
    // The row's parent is the member role, so it is passed as the second id. The other overload
    // does the recording, which keeps it to one line per call.
    return RemoveMember(memberProjectsRow->ProjectID(), memberProjectsRow->ParentID());
  }

  Platform::Task<> LoadScreen(std::shared_ptr<Client::Tables::DbProjectDeliverables> deliverable) override {
    if (!deliverable) throw Platform::ArgumentNullException("deliverable");
    // The line names the screen without the row's id, so a test can tell which kind was opened but
    // not which row.
    Record("LoadScreen:LWDeliverable");
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> LoadScreen(std::shared_ptr<Client::Tables::DbProjectTasks> task) override {
    if (!task) throw Platform::ArgumentNullException("task");
    Record("LoadScreen:LWTask");
    return Platform::Task<>::CompletedTask();
  }

  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberTasks> CurrentActivityTask() const override {
    // Counted instead of logged, so reads of the current task do not get between the recorded
    // actions. The counter is mutable because this method is const.
    ++taskReads;
    return currentTask;
  }
  Platform::Task<std::shared_ptr<Client::Tables::DbMemberTasks>> UpdateCurrentActivity() override {
    Record("UpdateCurrentActivity");
    // Answers the same task that CurrentActivityTask returns, but leaves `taskReads` alone and
    // records a line.
    return Platform::Task<std::shared_ptr<Client::Tables::DbMemberTasks>>::FromResult(currentTask);
  }
  Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>> GetCurrentActivity() override {
    ++activityReads;
    // Returns the stored task as it is, so a test can replace it with one that is still running or
    // has failed.
    return activity;
  }
  Platform::Task<> PostActivity(std::shared_ptr<Client::Tables::DbProjectActivity> posted) override {
    return Recorded("PostActivity", posted);
  }
  Platform::Task<> CancelActivity(std::shared_ptr<Client::Tables::DbProjectActivity> cancelled) override {
    return Recorded("CancelActivity", cancelled);
  }

  std::shared_ptr<Client::Tables::DbMemberTasks> currentTask;
  // Already completed with null, so code that awaits the activity goes on at once unless the test
  // says otherwise.
  Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>> activity =
      Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>>::FromResult(nullptr);
  mutable int taskReads = 0;
  int activityReads = 0;
  std::map<Category, RoleList> roles;
  int roleSearches = 0;  // calls of SearchRoles(category, text)
  std::map<std::int64_t, ProjectPtr> projects;
  CreatedProject created;

 private:
  [[nodiscard]] RoleList RolesOf(Category category) const {
    const auto found = roles.find(category);
    return found == roles.end() ? RoleList{} : found->second;
  }
  // Shared by the calls that take one row: the line is the call's name and the row's key, such as
  // "CloseProject:12". On a null row the call's name is also used as the argument name of the
  // exception.
  template <typename Row>
  Platform::Task<> Recorded(const char* call, const std::shared_ptr<Row>& row) {
    if (!row) throw Platform::ArgumentNullException(call);
    Record(std::string(call) + ":" + std::to_string(row->PKey()));
    return Platform::Task<>::CompletedTask();
  }
};

// The shell's fakes of the six manager slots; Install puts them in the slots.
struct FakeManagers {
  // Slots and struct share the same objects, so what a test changes through `members` or
  // `projects` afterwards is seen by the code under test.
  void Install() const {
    AppManager::SetEmails(emails);
    AppManager::SetDatabase(database);
    AppManager::SetMembers(members);
    AppManager::SetPhotos(photos);
    AppManager::SetSpheres(spheres);
    AppManager::SetProjects(projects);
  }

  std::shared_ptr<FakeEmailManager> emails = std::make_shared<FakeEmailManager>();
  std::shared_ptr<FakeDatabaseManager> database = std::make_shared<FakeDatabaseManager>();
  std::shared_ptr<FakeMemberManager> members = std::make_shared<FakeMemberManager>();
  std::shared_ptr<FakePhotoManager> photos = std::make_shared<FakePhotoManager>();
  std::shared_ptr<FakeSphereManager> spheres = std::make_shared<FakeSphereManager>();
  std::shared_ptr<FakeProjectManager> projects = std::make_shared<FakeProjectManager>();
};

// FakeManagers is a protected base, so a test reaches the fakes by their bare names, such as
// `emails` or `members`, while outside code cannot.
class ShellTest : public AppTest, protected FakeManagers {
 protected:
  // Reset comes first because it would empty slots that were already filled. The popup templates
  // are registered before the popup manager is made, and the fakes go in last.
  ShellTest() {
    AppManager::Reset();
    AppManager::SetScreens(screens);
    UI::Popups::RegisterPopupTemplates();
    popupManager = std::make_shared<AppManager::PopupManager>();
    AppManager::SetPopups(popupManager);
    Install();
  }
  // Runs before the members and the AppTest base are destroyed, so the slots let go of the fakes
  // while the faked platform services still exist.
  ~ShellTest() override { AppManager::Reset(); }

  // Made by its initializer, before the constructor's body runs; Reset therefore acts on the slots
  // and not on this object.
  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::PopupManager> popupManager;
};

}  // namespace Kelvora::App::Testing
