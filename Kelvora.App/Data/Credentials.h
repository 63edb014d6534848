// Credentials: the remembered sign-in, a member number and that member's password verifier,
// kept only in the protected storage under Settings::CredentialsFile.
//
//   Credentials::Save(*account);                       // when the member asks to be remembered
//   Credentials saved;
//   if (Credentials::LoadSaved(saved) && saved.Check(*account)) { ... }   // automatic sign-in
//   Credentials::ClearSaved();                         // sign-out
//
// The record is never logged and never put in an error text. Check compares in constant time.
// An unreadable record is handled like an unreadable file: a warning, every saved file
// cleared, false. A top-folder clearing keeps the record; an all-folder clearing removes it.
// Thread rule: a value; the static operations from any thread (the storage locks itself).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Kelvora::Client::Tables {
class DbMemberData;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::Data {

struct Credentials {
  // The member number: the key of the member's DbMemberData row.
  std::int64_t Member = 0;
  // The member's password verifier as the row held it when the record was made.
  std::string passwordHash;

  Credentials() = default;
  explicit Credentials(const Client::Tables::DbMemberData& memberData);

  // True when the record names this row and its current verifier (exact text).
  [[nodiscard]] bool Check(const Client::Tables::DbMemberData& memberData) const;

  // Stores a record made from the row, replacing any earlier one; true when stored.
  static bool Save(const Client::Tables::DbMemberData& memberData);
  // The stored record; false (and an empty record) when there is none or it is unreadable.
  static bool LoadSaved(Credentials& credentials);
  static void ClearSaved();

  // The record's stored form and its reading (which throws FormatException on anything else).
  static constexpr std::string_view Type = "Credentials";
  [[nodiscard]] std::string ToJson() const;
  [[nodiscard]] static Credentials FromJson(std::string_view json);
};

}  // namespace Kelvora::App::Data
