/*
 * Lets the app start without domain managers: each creation step finishes at once, and only the
 * member step may fill a slot. The two small managers here answer that there is no sign-in and no
 * email. Temporary contact ids do work, kept in a list under a mutex.
 */
#include "Kelvora.App/Main/EmptyManagerFactory.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "Kelvora.App/AppManager.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::Main {
namespace {

class NoEmailManager final : public IEmailManager {
 public:
  // The failure travels in the returned task, so the caller meets it at the await and not at the
  // call.
  Platform::Task<> SendErrorEmail(std::string) override {
    return Platform::Task<>::FromException(
        std::make_exception_ptr(Platform::InvalidOperationException("The e-mail manager has not been created.")));
  }
  // The output is reset, so the caller does not keep an address from an earlier call.
  bool TryParseAddress(const std::string&, std::optional<Data::MailAddress>& address) const override {
    address.reset();
    return false;
  }
  bool TryExtractAddress(const std::string&, std::string& addressWord, std::string& otherWords) const override {
    addressWord.clear();
    otherWords.clear();
    return false;
  }
};

class NoSignInMemberManager final : public IMemberManager {
 public:
  [[nodiscard]] bool SignedIn() const override { return false; }
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberRoleMaster> Current() const override {
    throw Platform::InvalidOperationException("Attempted to access signed-in member when no member is signed in.");
  }

  // Contacts under -2, -3, ... (times 100), in the order they came.
  std::int64_t CreateTempID(std::shared_ptr<Data::DeviceContact> contact) override {
    // One hold covers the push and the size, so two callers cannot get the same id. The first
    // contact gets -200, the second -300.
    std::lock_guard lock(mutex_);
    contacts_.push_back(std::move(contact));
    return -100 * (static_cast<std::int64_t>(contacts_.size()) + 1);
  }
  [[nodiscard]] std::shared_ptr<Data::DeviceContact> GetContactFromTempID(std::int64_t memberRoleID) const override {
    std::lock_guard lock(mutex_);
    if (memberRoleID % 100 != 0) return nullptr;
    // Reverses CreateTempID: -300 gives 3 - 2 = 1, the second contact. Zero, -100 and positive ids
    // give a negative index and so null.
    const auto index = -(memberRoleID / 100) - 2;
    return index >= 0 && index < static_cast<std::int64_t>(contacts_.size())
               ? contacts_[static_cast<std::size_t>(index)]
               : nullptr;
  }
  // Numbering starts again at -200 afterwards, so an id from before must not be used any more.
  void ClearTempIDs() override {
    std::lock_guard lock(mutex_);
    contacts_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Data::DeviceContact>> contacts_;
};

}  // namespace

std::shared_ptr<IEmailManager> EmptyManagerFactory::CreateEmailManager() { return std::make_shared<NoEmailManager>(); }
Platform::Task<> EmptyManagerFactory::CreateDatabaseManager() { return Platform::Task<>::CompletedTask(); }
Platform::Task<> EmptyManagerFactory::CreateMemberManager() {
  // A member manager already in the slot is kept, and with it any contacts it holds.
  if (!AppManager::HasMembers()) AppManager::SetMembers(std::make_shared<NoSignInMemberManager>());
  return Platform::Task<>::CompletedTask();
}
Platform::Task<> EmptyManagerFactory::CreatePhotoManager(std::shared_ptr<Platform::GameObject>) {
  return Platform::Task<>::CompletedTask();
}
Platform::Task<> EmptyManagerFactory::CreateSphereManager() { return Platform::Task<>::CompletedTask(); }
Platform::Task<> EmptyManagerFactory::CreateProjectManager() { return Platform::Task<>::CompletedTask(); }

}  // namespace Kelvora::App::Main
