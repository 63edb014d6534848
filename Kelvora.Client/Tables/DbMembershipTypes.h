// DbMembershipTypes: one row of table "mt", a kind of membership with its fees and quotas. The
// key is a DbMembershipTypes::Keys value (read as `Key`), held by `membershipType` of member
// accounts; the columns (`Name`, `IsOrg`, `RolesActiveMax`, `GroupsActiveMax`...), the tuple (the
// key written as a value) and the JSON form come from the generated base (schema.json).
//
//   row->Key() == DbMembershipTypes::Keys::KelvoraBot;   // rowID 90
//   DbMembershipTypes::NotSelected;                        // -1: no membership type chosen
//
// The client never creates these rows. Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include <cstdint>

#include "Kelvora.Client/Tables/Generated/DbMembershipTypesBase.h"
#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client::Tables {

class DbMembershipTypes final : public DbMembershipTypesBase {
 public:
  enum class Keys : std::int32_t {
    FreeMember = 1,
    SilverMember = 2,
    GoldMember = 3,
    Group = 10,
    NotForProfit = 20,
    Business = 21,
    GovernmentAgency = 22,
    SuperSphere = 23,
    KelvoraBot = 90,
    KelvoraAdminLevel0 = 99,
    KelvoraAdminLevel1 = 100,
    KelvoraAdminLevel2 = 101,
    KelvoraAdminLevel3 = 102,
    KelvoraAdminLevel99 = 999,
  };
  PLATFORM_NESTED_ENUM_NAMES(Keys, FreeMember, SilverMember, GoldMember, Group, NotForProfit, Business,
                             GovernmentAgency, SuperSphere, KelvoraBot, KelvoraAdminLevel0, KelvoraAdminLevel1,
                             KelvoraAdminLevel2, KelvoraAdminLevel3, KelvoraAdminLevel99)

  // No membership type chosen; below every member of Keys and not one of them.
  static constexpr Keys NotSelected = static_cast<Keys>(-1);

  explicit DbMembershipTypes(Passkey key) : DbMembershipTypesBase(key) {}

  // The key as a membership type.
  [[nodiscard]] Keys Key() const noexcept { return static_cast<Keys>(rowID); }
};

}  // namespace Kelvora::Client::Tables
