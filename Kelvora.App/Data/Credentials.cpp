/*
 * Converts a member row to a JSON record, wraps it in an envelope marked with Type and writes it
 * to the protected storage; loading takes the same steps in reverse. Save and LoadSaved turn
 * storage and format exceptions into a log line and false. Save, LoadSaved and ClearSaved must
 * agree on RecordName(), and ToJson and FromJson on the two member names.
 */
#include "Kelvora.App/Data/Credentials.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::Data {
namespace {

using Platform::Format;
using Platform::Log;

std::string VerifierOf(const Client::Tables::DbMemberData& memberData) {
  return memberData.PasswordHash().value_or(std::string());
}

// Equal texts, in a time that depends only on their lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  const std::size_t length = std::max(a.size(), b.size());
  // Unequal lengths set a bit at the start, so padding the shorter text with zeros below can't
  // make "ab" equal "ab" plus a zero byte.
  unsigned difference = a.size() == b.size() ? 0U : 1U;
  for (std::size_t i = 0; i < length; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    // Bits are only ever added, with no early exit: "abc" against "abd" leaves 0x63 ^ 0x64 = 7,
    // whatever follows.
    difference |= static_cast<unsigned>(x ^ y);
  }
  return difference == 0;
}

std::string RecordName() { return std::string(Settings::CredentialsFile); }

}  // namespace

Credentials::Credentials(const Client::Tables::DbMemberData& memberData)
    : Member(memberData.RowID()), passwordHash(VerifierOf(memberData)) {}

bool Credentials::Check(const Client::Tables::DbMemberData& memberData) const {
  // Computed before the && chain, which would otherwise skip the comparison when the member number
  // differs.
  const bool sameHash = ConstantTimeEquals(passwordHash, VerifierOf(memberData));
  return memberData.PKeySet() && Member == memberData.RowID() && sameHash;
}

std::string Credentials::ToJson() const {
  // Two string-keyed pairs make a JSON object, such as {"member":42,"passwordHash":"..."}. dump()
  // throws on text that isn't valid UTF-8, which Save reports as false.
  return nlohmann::json{{"member", Member}, {"passwordHash", passwordHash}}.dump();
}

Credentials Credentials::FromJson(std::string_view json) {
  // The parser's own messages may quote the text, so they are replaced by one of ours.
  const auto value = nlohmann::json::parse(json, nullptr, false);
  // The order matters: operator[] on a const object needs an existing key, so contains() comes
  // first. A size other than 2 rejects extra members, and 42.0 fails the integer test.
  if (value.is_discarded() || !value.is_object() || value.size() != 2 || !value.contains("member") ||
      !value.contains("passwordHash") || !value["member"].is_number_integer() || !value["passwordHash"].is_string())
    throw Platform::FormatException("The record is not a readable Credentials record.");
  Credentials credentials;
  credentials.Member = value["member"].get<std::int64_t>();
  credentials.passwordHash = value["passwordHash"].get<std::string>();
  return credentials;
}

bool Credentials::Save(const Client::Tables::DbMemberData& memberData) {
  try {
    const auto text = FileEnvelope::Wrap(Type, Credentials(memberData).ToJson());
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    Platform::ServiceLocator::GetProtectedStorage()->Write(RecordName(), bytes);
    return true;
  } catch (const Platform::IOException& e) {
    Log::Warning(Format("IOException while serializing \"{0}\": {1}", RecordName(), e.Message()));
  } catch (const std::exception& e) {
    Log::Error(Format("Exception while serializing \"{0}\": {1}", RecordName(), e.what()));
  }
  return false;
}

bool Credentials::LoadSaved(Credentials& credentials) {
  credentials = Credentials();
  try {
    const auto bytes = Platform::ServiceLocator::GetProtectedStorage()->Read(RecordName());
    // No record is the normal case of nobody being remembered, so the saved files are left alone,
    // unlike after a failed read.
    if (!bytes) return false;
    const std::string text(bytes->begin(), bytes->end());
    credentials = FromJson(FileEnvelope::Unwrap(text, Type));
    return true;
  } catch (const std::exception& e) {
    Log::Warning(Format("Exception while deserializing \"{0}\" to type Credentials: {1}", RecordName(), e.what()));
  }
  credentials = Credentials();
  // Reached only after an exception.
  FileUtils::ClearSaveFiles(ClearScope::AllFolders);
  return false;
}

// A failed delete is only logged; the caller isn't told.
void Credentials::ClearSaved() {
  try {
    Platform::ServiceLocator::GetProtectedStorage()->Delete(RecordName());
  } catch (const std::exception& e) {
    Log::Warning(Format("Exception while deleting {0}: {1}", RecordName(), e.what()));
  }
}

}  // namespace Kelvora::App::Data
