// The member manager's sign-in, remembered sign-in, sign-out and password recovery.
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <utility>

#include "Kelvora.App/Data/Credentials.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/PasswordVerifier.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App {

using Client::DbStatusMasterKeys;
using Client::Tables::PasswordVerifier;
using DbMemberData = AppManager::MemberManager::DbMemberData;
using DbMemberRoleMaster = AppManager::MemberManager::DbMemberRoleMaster;
using DbMembershipTypes = AppManager::MemberManager::DbMembershipTypes;

namespace {

// The code is two groups of this many symbols with a dot between: 5 + 1 + 5 = 11 characters. At
// five random bits a symbol, that makes 50 bits.
constexpr std::size_t kTempPasswordGroup = 5;
static_assert(AppManager::MemberManager::TempPasswordSymbols.size() == 32, "one symbol per five random bits");

// A function-local static is built on first use, and C++ makes that thread-safe, so the lock also
// works for calls made during static initialisation.
std::mutex& RandomMutex() {
  static std::mutex mutex;
  return mutex;
}
// Empty until SetRandomSource fills it, which sends FillRandom to OpenSSL. The returned reference
// may be used only while RandomMutex is held.
AppManager::MemberManager::RandomSource& TheRandomSource() {
  static AppManager::MemberManager::RandomSource source;
  return source;
}

// Copies the source under the lock but calls it outside, so a source that itself calls
// SetRandomSource does not deadlock. A source replaced in the meantime counts from the next call.
void FillRandom(std::span<std::uint8_t> bytes) {
  AppManager::MemberManager::RandomSource source;
  {
    std::lock_guard lock(RandomMutex());
    source = TheRandomSource();
  }
  if (source) {
    source(bytes);
    return;
  }
  // RAND_bytes reports success with 1 only. Throwing on anything else keeps a code from being
  // built out of the caller's zeroed buffer.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw Platform::InvalidOperationException("No random source for the temporary password.");
}

// The membership types of Kelvora's administrators; only their keys count, never a type's name.
bool IsAdminType(std::int32_t membershipType) {
  using Keys = DbMembershipTypes::Keys;
  // A further administrator level must be added to this list, or its members sign in with
  // adminMode_ false.
  for (const auto key : {Keys::KelvoraAdminLevel0, Keys::KelvoraAdminLevel1, Keys::KelvoraAdminLevel2,
                         Keys::KelvoraAdminLevel3, Keys::KelvoraAdminLevel99}) {
    if (membershipType == static_cast<std::int32_t>(key)) return true;
  }
  return false;
}

Platform::KeyNotFoundException NoRoleWithEmail() {
  return Platform::KeyNotFoundException("No member role with the given email was found.");
}

}  // namespace

// The common end of every sign-in: it makes the role current, then picks one screen to load. The
// shared state is set before the first await, so the loaded screen already finds the new role and
// admin mode.
Platform::Task<> AppManager::MemberManager::SignIn(std::shared_ptr<DbMemberData> data,
                                                   std::shared_ptr<DbMemberRoleMaster> role, bool roleSwitch) {
  if (!data) throw Platform::ArgumentNullException("data");
  if (!role) throw Platform::ArgumentNullException("role");
  // Without this check, one member's role could become current together with another member's
  // status and admin mode.
  if (role->GetMember() != data->RowID()) {
    throw Platform::ArgumentException(
        Platform::Format("The member role {0} is not a role of member {1}.", role->MemberRoleID(), data->RowID()),
        "role");
  }
  // While signed in, the maps hold the role and its account (the one object of each key).
  data = state_->memberDataCache.GetOrAdd(data->RowID(), data);
  // GetOrAdd can return an object that was already held, so both variables are reassigned before
  // anything is written. SetActiveRole and SetStatus must reach the held object, not a second
  // copy.
  role = state_->memberRolesCache.GetOrAdd(role->MemberRoleID(), role);
  currRoleID_.store(role->MemberRoleID());
  data->SetActiveRole(role->GetRoleIndex());
  adminMode_.store(IsAdminType(data->MembershipType()));

  const auto screens = Screens();
  // A pending member passes here twice. The first time the profile screen opens and the status
  // stays Pending; a sign-in made from the welcome screen then turns it to Active.
  if (data->Status() == DbStatusMasterKeys::Pending) {
    if (screens->CurrentScreen() != ScreenName::WelcomeNewMember) {
      std::vector<Data::Arg> profile{data, role};
      co_await screens->LoadScreen(ScreenName::SetProfileInfo, std::move(profile));
      co_return;
    }
    data->SetStatus(DbStatusMasterKeys::Active);
    // The second argument tells the screen whether requests exist: no requests and two suggestions
    // give {true, false}. With neither, the ordinary choice below applies.
    const bool requests = role->MemRequestedConnectionInList()->ActiveCount() > 0;
    const bool suggestions = role->MemSuggestedConnectionInList()->ActiveCount() > 0;
    if (requests || suggestions) {
      std::vector<Data::Arg> pending{true, requests};
      co_await screens->LoadScreen(ScreenName::LCViewPendConn, ScreenName::MyProfile, std::move(pending));
      co_return;
    }
  }
  const auto lastHome = screens->LastHomeScreen();
  const bool tempPassword = data->TemporaryPassword() && !data->TemporaryPassword()->empty();
  // A temporary password outranks a role switch: with both, ResetPassword opens. An empty
  // temporary password counts as none.
  const auto next = tempPassword ? ScreenName::ResetPassword : roleSwitch ? ScreenName::MyProfile : lastHome;
  co_await screens->LoadScreen(next, lastHome, {});
}

// Finds the role by email, loads its account, verifies the password and hands over to the other
// overload. Any failure throws before Save, so only a completed sign-in is remembered.
Platform::Task<> AppManager::MemberManager::SignIn(std::string email, std::string password, bool remember) {
  // The reads resume in the caller's context: the screen load below starts there.
  auto finding = TryGetRole(email);
  auto found = co_await std::move(finding);
  if (!found) throw NoRoleWithEmail();
  auto role = found.value;
  auto loading = Extensions::GetData(*role);
  auto data = co_await std::move(loading);
  // The verification is slow by design: it runs on a worker.
  auto checking = Platform::Run([data, password = std::move(password)] { return data->CheckPassword(password); });
  // The closure shares ownership of the account and owns the password, so the worker does not
  // depend on this coroutine's variables.
  const bool verified = co_await std::move(checking);
  if (!verified) throw Platform::ArgumentException("The password is not correct.", "password");
  auto signingIn = SignIn(data, role, false);
  co_await std::move(signingIn);
  // CurrentData() is asked for only now, because SignIn sets the current role and may have used a
  // held account object instead of the local one.
  if (remember) Data::Credentials::Save(*CurrentData());
}

// The result says whether a screen was opened, not whether the member is signed in: a changed
// password also gives true, with the sign-in screen showing.
Platform::Task<bool> AppManager::MemberManager::AutoSignIn() {
  Data::Credentials saved;
  if (!Data::Credentials::LoadSaved(saved)) co_return false;

  // Gone or inactive: the record goes. Any other failure (an outage) keeps it.
  std::shared_ptr<DbMemberData> data;
  bool gone = false;
  try {
    auto loading = TryGetData(saved.Member);
    auto found = co_await std::move(loading);
    if (found) {
      data = found.value;
    } else {
      gone = true;
    }
  } catch (const Platform::KeyNotFoundException&) {
    gone = true;
  }
  if (gone) {
    Data::Credentials::ClearSaved();
    co_return false;
  }

  // The role used last; when it is gone, the first active role of the account.
  std::shared_ptr<DbMemberRoleMaster> role;
  try {
    auto loading = GetRole(DbMemberRoleMaster::CreateID(data->RowID(), data->ActiveRole()));
    role = co_await std::move(loading);
  } catch (const Platform::KeyNotFoundException&) {
    // C++ forbids co_await inside a catch handler, so the missing role is only marked here and the
    // fallback list is awaited after it.
    role = nullptr;
  }
  if (!role) {
    auto listing = GetRoles(data);
    const auto roles = co_await std::move(listing);
    if (roles.empty()) {
      Data::Credentials::ClearSaved();
      co_return false;
    }
    role = roles.front();
  }

  if (saved.Check(*data)) {
    auto signingIn = SignIn(data, role, false);
    co_await std::move(signingIn);
    co_return true;
  }
  // The password changed since: the sign-in screen opens with the address filled in.
  std::vector<Data::Arg> address{role->Email().value_or(std::string())};
  auto opening = Screens()->LoadScreen(ScreenName::SignIn, std::move(address));
  co_await std::move(opening);
  co_return true;
}

// The current role goes to None before the maps are emptied, so a lookup starting in between finds
// no role instead of an ID without its entry. No screen is loaded here.
void AppManager::MemberManager::SignOut() {
  currRoleID_.store(DbMemberRoleMaster::None);
  adminMode_.store(false);
  state_->memberDataCache.Clear();
  state_->memberRolesCache.Clear();
  Data::Credentials::ClearSaved();
}

// Nothing after the await needs the caller's context, so it is released, unlike in SignIn, which
// goes on to load a screen.
Platform::Task<bool> AppManager::MemberManager::CheckMemberExists(std::string email) {
  auto finding = TryGetRole(email);
  const auto found = co_await Client::Utilities::ReleaseContext(std::move(finding));
  co_return static_cast<bool>(found);
}

// An unknown email and a wrong password both give false, and no sign-in state changes.
Platform::Task<bool> AppManager::MemberManager::CheckPassword(std::string email, std::string password) {
  auto finding = TryGetRole(email);
  const auto found = co_await Client::Utilities::ReleaseContext(std::move(finding));
  if (!found) co_return false;
  auto loading = Extensions::GetData(*found.value);
  const auto data = co_await Client::Utilities::ReleaseContext(std::move(loading));
  co_return data->CheckPassword(password);
}

Platform::Task<> AppManager::MemberManager::RecoverPassword(std::string email) {
  // Fetched before the first await, while the code still runs in the caller's context.
  auto emails = AppManager::Emails();
  auto finding = TryGetRole(email);
  const auto found = co_await Client::Utilities::ReleaseContext(std::move(finding));
  if (!found) throw NoRoleWithEmail();
  const auto role = found.value;
  auto loading = Extensions::GetData(*role);
  const auto data = co_await Client::Utilities::ReleaseContext(std::move(loading));
  // The account holds the new verifier before the email is sent, so the code is already valid when
  // it arrives.
  const auto code = CreateTempPassword(*data);
  auto sending = emails->SendPasswordRecovery(std::move(email), code, role);
  co_await Client::Utilities::ReleaseContext(std::move(sending));
}

// The account gets only a verifier; the readable code exists in the return value alone. A byte of
// 71 gives 71 % 32 = 7, the symbol at index 7.
std::string AppManager::MemberManager::CreateTempPassword(DbMemberData& account) {
  std::array<std::uint8_t, 2 * kTempPasswordGroup> bytes{};
  FillRandom(bytes);
  std::string code;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == kTempPasswordGroup) code += '.';
    // 32 symbols: the low five bits of a uniform byte are uniform.
    code += TempPasswordSymbols[bytes[i] % TempPasswordSymbols.size()];
  }
  std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
  account.SetTemporaryPassword(PasswordVerifier::Create(code));
  return code;
}

// Applies to the whole process from the next FillRandom on. The source must fill the entire span
// it is given; passing an empty one restores OpenSSL.
void AppManager::MemberManager::SetRandomSource(RandomSource source) {
  std::lock_guard lock(RandomMutex());
  TheRandomSource() = std::move(source);
}

}  // namespace Kelvora::App
