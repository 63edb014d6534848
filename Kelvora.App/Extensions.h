// Extensions: operations shared by the managers, widgets and screens: typed reading of a
// screen's positional arguments, asynchronous projections, a frame-friendly loop, and small
// list, date, text and picture helpers.
//
//   auto project = Extensions::Extract<std::shared_ptr<DbProjectMaster>>(args);      // item 0
//   std::int64_t roleID = 0;
//   if (Extensions::TryExtract(args, roleID, 1)) { ... }
//   auto names = co_await Extensions::Select(rows, [](const auto& row) { return LoadName(row); });
//   co_await Extensions::DelayedForEach(items, screenObject, [&](const Item& item) { AddRow(item); });
//
// Thread rule: Extract, TryExtract, GetRange, ToMinute, ToShortDateString and IndexOf are pure
// (any thread); DelayedForEach, CreateSprite and Scale are main-thread only; the tasks of Select
// and SelectMany run concurrently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Data/PhotoType.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Media/Texture.h"

namespace Kelvora::Client {
class IDbPendConnection;
class IDbSphereAssociated;
}  // namespace Kelvora::Client

namespace Kelvora::Client::Tables {
class DbMemberPhotos;
class DbMemberRoleMaster;
class DbProjectActivity;
class DbSuggestedConnectionsMaster;
}  // namespace Kelvora::Client::Tables

namespace Platform {
class GameObject;
class Image;
class Sprite;
}  // namespace Platform

namespace Kelvora::App {

namespace internal {
template <typename>
struct TaskValue;
template <typename T>
struct TaskValue<Platform::Task<T>> {
  using type = T;
};
// The value type of the task that F answers for a TSource.
template <typename F, typename TSource>
using SelectedValue = typename TaskValue<std::invoke_result_t<F&, const TSource&>>::type;
}  // namespace internal

class Extensions final {
 public:
  Extensions() = delete;

  enum class ExtractCode : std::int32_t { Success = 0, WrongType = 1, OutOfRange = 2 };
  PLATFORM_NESTED_ENUM_NAMES(ExtractCode, Success, WrongType, OutOfRange)

  // --- positional arguments ---
  // Reads item `index` as a T; `value` is the default of T unless the answer is Success.
  // A missing list throws ArgumentNullException("data"); a negative index the list's
  // ArgumentOutOfRangeException.
  template <typename T>
  static ExtractCode ExtractWithCode(const Data::Args& data, T& value, int index = 0) {
    if (data.IsMissing()) throw Platform::ArgumentNullException("data");
    value = T{};
    if (index >= data.Count()) return ExtractCode::OutOfRange;
    return data[index].TryGet(value) ? ExtractCode::Success : ExtractCode::WrongType;
  }
  // The item, or InvalidCastException "Data type: {0}, expected {1}" / IndexOutOfRangeException
  // "There was no data at the given index in the collection.".
  template <typename T>
  [[nodiscard]] static T Extract(const Data::Args& data, int index = 0) {
    T value{};
    switch (ExtractWithCode(data, value, index)) {
      case ExtractCode::Success:
        return value;
      case ExtractCode::WrongType:
        throw Platform::InvalidCastException(
            Platform::Format("Data type: {0}, expected {1}", data[index].TypeName(), Data::Arg::NameOf<T>()));
      case ExtractCode::OutOfRange:
        break;
    }
    throw Platform::IndexOutOfRangeException("There was no data at the given index in the collection.");
  }
  template <typename T>
  static bool TryExtract(const Data::Args& data, T& value, int index = 0) {
    return ExtractWithCode(data, value, index) == ExtractCode::Success;
  }

  // --- asynchronous projections ---
  // Calls `selector` on every item in order (so every task starts before any is awaited) and
  // completes with their results in source order, or fails once all have ended.
  template <typename TSource, typename F>
  [[nodiscard]] static auto Select(const std::vector<TSource>& source, F selector) {
    using TResult = internal::SelectedValue<F, TSource>;
    std::vector<Platform::Task<TResult>> tasks;
    tasks.reserve(source.size());
    for (const auto& item : source) tasks.push_back(selector(item));
    return Platform::WhenAll(std::move(tasks));
  }
  // The same over the items a task gives (continuing on a worker thread).
  template <typename TSource, typename F>
  [[nodiscard]] static auto Select(Platform::Task<std::vector<TSource>> source, F selector)
      -> Platform::Task<std::vector<internal::SelectedValue<F, TSource>>> {
    auto items = co_await Platform::ReleaseContext(std::move(source));
    co_return co_await Platform::ReleaseContext(Select(items, std::move(selector)));
  }
  // Select, then the result lists joined in source order.
  template <typename TSource, typename F>
  [[nodiscard]] static auto SelectMany(Platform::Task<std::vector<TSource>> source, F selector)
      -> Platform::Task<internal::SelectedValue<F, TSource>> {
    auto lists = co_await Platform::ReleaseContext(Select(std::move(source), std::move(selector)));
    internal::SelectedValue<F, TSource> joined;
    for (auto& list : lists)
      for (auto& item : list) joined.push_back(std::move(item));
    co_return joined;
  }

  // Calls `action` on each item in order on the main thread, pausing (as long as the last frame
  // took) whenever the work since the last pause took that long, so the engine can draw in
  // between. Ends early, successfully, once `dependency` is destroyed (or its destroy requested);
  // a throwing action fails it.
  template <typename T, typename F>
  [[nodiscard]] static Platform::Task<> DelayedForEach(const std::vector<T>& source,
                                                       const std::shared_ptr<Platform::GameObject>& dependency,
                                                       F action) {
    auto items = std::make_shared<std::vector<T>>(source);
    auto step = [items, action = std::move(action), next = std::size_t{0}]() mutable {
      if (next >= items->size()) return false;
      action((*items)[next++]);
      return true;
    };
    return DelayedLoop(items->size(), dependency, std::move(step));
  }

  // --- names ---
  // Whether the role has an organisation name: a role other than the member's first (index 0)
  // with a non-empty OrgName.
  [[nodiscard]] static bool HasOrgName(const Client::Tables::DbMemberRoleMaster& role);
  // The role's organisation name when HasOrgName; else "{0} {1}" of first and last name (a
  // missing part leaves its place empty, the blank stays).
  [[nodiscard]] static std::string GetFullName(const Client::Tables::DbMemberRoleMaster& role);
  // The Nickname when it is set and not empty; else the organisation name when HasOrgName; else
  // the FirstName ("" when missing).
  [[nodiscard]] static std::string GetShortName(const Client::Tables::DbMemberRoleMaster& role);

  // --- connection parties and spheres ---
  // The sender's role (the member manager's GetRole of SenderID: a role it cannot load fails with
  // its KeyNotFoundException). Continues on a worker thread.
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberRoleMaster>> GetSender(
      const Client::IDbPendConnection& connection);
  // The other suggestee's member-role id: Suggestee2MRID for suggestee 1 (tested first),
  // Suggestee1MRID for suggestee 2, DbMemberRoleMaster::None for any other id.
  [[nodiscard]] static std::int64_t GetOtherMember(const Client::Tables::DbSuggestedConnectionsMaster& suggestion,
                                                   std::int64_t memberRoleID);
  // Element 0 of the row's SphereList, or DbSphereMaster::None (-1) when the list is empty.
  [[nodiscard]] static std::int64_t GetMainSphere(const Client::IDbSphereAssociated& row);

  // --- photos ---
  // "." and the type's name in lower case: ".png", ".jpg".
  [[nodiscard]] static std::string ToExtension(Data::PhotoType type);
  // The photo's storage path with the type's extension ("501/Work/3.jpg").
  [[nodiscard]] static std::string GetPath(const Client::Tables::DbMemberPhotos& photo, Data::PhotoType type);
  // Starts GetPhotoAsync(role, image) and returns at once; a failure reaches the unhandled-
  // failure sink.
  static void GetPhoto(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                       std::shared_ptr<Platform::Image> image);
  // The role's profile photo into the image, when it has one (MemberPhotoID); else nothing
  // happens and the image keeps what it shows. A null role throws ArgumentNullException.
  [[nodiscard]] static Platform::Task<> GetPhotoAsync(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                      std::shared_ptr<Platform::Image> image);
  // The active photo memberPhotoID of the role's photo list (loaded when not cached), shown as
  // JPG through the photo manager. An id the list cannot find fails as the list's Get does.
  [[nodiscard]] static Platform::Task<> GetPhotoAsync(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                                      std::shared_ptr<Platform::Image> image,
                                                      std::int64_t memberPhotoID);

  // --- activity ---
  // "{0}:{1:00}": the whole hours and the minutes (00 to 59) from the activity's start to its
  // end, or to now (the engine's wall clock) while it runs. A start later than the end counts
  // as no time ("0:00"). Main thread while the activity runs.
  [[nodiscard]] static std::string GetDurationString(const Client::Tables::DbProjectActivity& activity);

  // --- other helpers ---
  // The items from `startIndex` to the end. A start beyond the end throws
  // ArgumentOutOfRangeException ("capacity"), a negative one ("index").
  template <typename T>
  [[nodiscard]] static std::vector<T> GetRange(const std::vector<T>& source, int startIndex) {
    CheckRangeStart(static_cast<int>(source.size()), startIndex);
    std::vector<T> range;
    range.reserve(source.size() - static_cast<std::size_t>(startIndex));
    for (std::size_t i = static_cast<std::size_t>(startIndex); i < source.size(); ++i) range.push_back(source[i]);
    return range;
  }
  // The same moment without seconds and fractions; the kind is kept.
  [[nodiscard]] static Platform::DateTime ToMinute(Platform::DateTime dateTime);
  // "--" for no value, else the short date ("12/25/2026").
  [[nodiscard]] static std::string ToShortDateString(const std::optional<Platform::DateTime>& dateTime);
  // The first position (in UTF-16 units) at or after `startIndex` where `value` occurs in the
  // text, or -1. An empty value throws ArgumentException.
  [[nodiscard]] static int IndexOf(std::string_view builder, std::string_view value, int startIndex);
  // A sprite over the whole texture, pivot at the centre.
  [[nodiscard]] static std::shared_ptr<Platform::Sprite> CreateSprite(
      const std::shared_ptr<Platform::Texture>& texture);
  // Resamples the texture in place.
  static void Scale(Platform::Texture& texture, int width, int height,
                    Platform::FilterMode mode = Platform::FilterMode::Trilinear);

 private:
  static void CheckRangeStart(int count, int startIndex);
  // `step` calls the action on the next item and answers false when none is left.
  static Platform::Task<> DelayedLoop(std::size_t count, std::shared_ptr<Platform::GameObject> dependency,
                                      std::function<bool()> step);
};

}  // namespace Kelvora::App
