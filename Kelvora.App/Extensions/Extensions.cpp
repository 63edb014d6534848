/*
 * Backs a static helper class: validating range starts, pacing long loops across frames, hopping
 * to the main thread, formatting dates and durations, searching text, and loading or storing
 * member photos. Photo loading runs as a chain: a fire-and-forget call starts the lookup by role,
 * which passes the role's photo id to the lookup by id, and that one rejects inactive rows before
 * the photo manager gets a path. The functions keep no state between calls, so whatever must
 * survive a wait lives in the coroutine's own parameters and locals.
 */
#include "Kelvora.App/Extensions/Extensions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <typeinfo>

#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Utf16.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App {

void Extensions::CheckRangeStart(int count, int startIndex) {
  if (startIndex < 0)
    throw Platform::ArgumentOutOfRangeException(
        "index", "Index was out of range. Must be non-negative and less than the size of the collection.",
        std::to_string(startIndex));
  // A start equal to count passes and gives an empty range. With count 3 and start 5 the exception
  // reports -2, the capacity such a range would need.
  if (startIndex > count)
    throw Platform::ArgumentOutOfRangeException("capacity", "Non-negative number required.",
                                                std::to_string(count - startIndex));
}

Platform::Task<> Extensions::DelayedLoop(std::size_t count, std::shared_ptr<Platform::GameObject> dependency,
                                         std::function<bool()> step) {
  std::weak_ptr<Platform::GameObject> weak = dependency;
  // The coroutine's parameter would otherwise keep the object alive for the whole loop, and the
  // weak pointer could never report its end.
  dependency.reset();
  using Clock = std::chrono::steady_clock;
  bool running = false;
  Clock::time_point started{};
  std::chrono::milliseconds target{0};
  for (std::size_t i = 0; i < count; ++i) {
    if (!running) {
      // The budget is the last frame's length cut to whole milliseconds, so 0.0167 s gives 16 ms.
      // It is measured afresh after each pause, at the second item that follows, because the item
      // right after the pause runs untimed.
      target = std::chrono::milliseconds(static_cast<std::int64_t>(Platform::Time::UnscaledDeltaTime() * 1000));
      started = Clock::now();
      running = true;
    } else if (Clock::now() - started >= target) {
      running = false;
      co_await Platform::Delay(target);
    }
    // Checked after any pause and before each step, so an object destroyed during the wait stops
    // the loop before its item is handled. A null dependency ends the loop before the first step.
    // The lock also holds the object while the step runs.
    const auto alive = weak.lock();
    // A destroy that is only requested counts: the object goes at the end of this frame.
    if (!alive || alive->IsDestroyRequested()) co_return;
    if (!step()) co_return;
  }
}

bool Extensions::OnMainThread::await_ready() const noexcept { return Platform::MainThread::IsCurrent(); }

void Extensions::OnMainThread::await_suspend(std::coroutine_handle<> coroutine) const {
  // The main thread may resume the coroutine before this call returns, so nothing here may touch
  // the awaiter afterwards.
  Platform::MainThreadQueue::Instance().PostResume(coroutine);
}

void Extensions::CheckActive(const Client::DbRow& row) {
  if (row.IsActive()) return;
  // A class without a registered row type is reported as "DbRow".
  const auto* type = Client::RowType::Find(typeid(row));
  throw Platform::KeyNotFoundException(Platform::Format("A {0} with the given {1} was not found.",
                                                        type ? type->Name() : std::string("DbRow"), "pKey"));
}

Platform::DateTime Extensions::ToMinute(Platform::DateTime dateTime) {
  return Platform::DateTime(dateTime.Ticks() - dateTime.Ticks() % Platform::TimeSpan::TicksPerMinute, dateTime.Kind());
}

std::string Extensions::ToShortDateString(const std::optional<Platform::DateTime>& dateTime) {
  if (!dateTime) return "--";
  auto text = dateTime->ToString("d");
  return text.empty() ? "--" : text;
}

int Extensions::IndexOf(std::string_view builder, std::string_view value, int startIndex) {
  if (value.empty()) throw Platform::ArgumentException("String cannot be of zero length.", "value");
  const auto text = Platform::ToUtf16(builder);
  const auto needle = Platform::ToUtf16(value);
  // A negative start searches from the beginning.
  if (startIndex < 0) startIndex = 0;
  // Adding on the left avoids the unsigned wraparound that subtracting a longer needle's size
  // would cause. A start past the end skips the loop and gives -1.
  for (std::size_t p = static_cast<std::size_t>(startIndex); p + needle.size() <= text.size(); ++p)
    if (text.compare(p, needle.size(), needle) == 0) return static_cast<int>(p);
  return -1;
}

std::int64_t Extensions::GetMainSphere(const Client::IDbSphereAssociated& row) {
  const auto& spheres = row.SphereList();
  // A missing list counts as an empty one.
  return spheres && spheres->Count() > 0 ? (*spheres)[0] : Client::Tables::DbSphereMaster::None;
}

std::string Extensions::ToExtension(Data::PhotoType type) {
  auto name = Platform::ToString(type);
  // The cast keeps a negative char out of tolower, where it would be undefined behaviour.
  for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "." + name;
}

std::string Extensions::GetPath(const Client::Tables::DbMemberPhotos& photo, Data::PhotoType type) {
  return photo.GetPath(ToExtension(type));
}

void Extensions::GetPhoto(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                          std::shared_ptr<Platform::Image> image) {
  Platform::Forget(GetPhotoAsync(std::move(role), std::move(image)));
}

Platform::Task<> Extensions::GetPhotoAsync(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                           std::shared_ptr<Platform::Image> image) {
  if (!role) throw Platform::ArgumentNullException("role");
  // This is a copy, so it stays valid once the role has been moved into the next call.
  const auto photoID = role->MemberPhotoID();
  if (!photoID) co_return;
  co_await GetPhotoAsync(std::move(role), std::move(image), *photoID);
}

Platform::Task<> Extensions::GetPhotoAsync(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                           std::shared_ptr<Platform::Image> image, std::int64_t memberPhotoID) {
  if (!role) throw Platform::ArgumentNullException("role");
  const auto photo = co_await role->MemberPhotosList()->Get(memberPhotoID, true);
  CheckActive(*photo);
  co_await AppManager::Photos()->GetPhoto(GetPath(*photo, Data::PhotoType::Jpg), std::move(image));
}

Platform::Task<std::int64_t> Extensions::AddPhoto(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                  std::shared_ptr<Platform::Sprite> photo) {
  if (!role) throw Platform::ArgumentNullException("role");
  if (!photo || !photo->GetTexture()) throw Platform::ArgumentNullException("photo");
  auto photos = AppManager::Photos();
  auto row = Client::DbRow::Create<Client::Tables::DbMemberPhotos>(Client::DbStatusMasterKeys::Active);
  // A plain await: the photo manager is main-thread only, so this continues in the caller's context.
  co_await role->MemberPhotosList()->Add(row);
  co_await photos->SavePhoto(row, std::move(photo), Data::PhotoType::Jpg);
  co_return row->RowID();
}

std::string Extensions::GetDurationString(const Client::Tables::DbProjectActivity& activity) {
  const auto utc = [](Platform::DateTime t) {
    return t.Kind() == Platform::DateTimeKind::Utc ? t : t.ToUniversalTime();
  };
  const auto end = activity.EndTime() ? utc(*activity.EndTime()) : Platform::Time::UtcNow();
  // Both times are brought to UTC before subtracting, so a local start and a UTC end still give
  // the true span.
  const auto ticks = std::max<std::int64_t>(0, (end - utc(activity.StartTime())).Ticks());
  // Hours don't roll over into days and leftover seconds are dropped: 26 h 5 min 40 s gives
  // "26:05".
  return Platform::Format("{0}:{1:00}", ticks / Platform::TimeSpan::TicksPerHour,
                          ticks / Platform::TimeSpan::TicksPerMinute % 60);
}

std::shared_ptr<Platform::Sprite> Extensions::CreateSprite(const std::shared_ptr<Platform::Texture>& texture) {
  return Platform::Sprite::Create(texture);
}

void Extensions::Scale(Platform::Texture& texture, int width, int height, Platform::FilterMode mode) {
  texture.Scale(width, height, mode);
}

}  // namespace Kelvora::App
