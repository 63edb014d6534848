// Member accounts: password verifiers (set, check, temporary passwords, malformed values), the
// events of SetPassword, the role queries, the tuple of a new account and the cache form.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/PasswordVerifier.h"
#include "Kelvora.Client/Utilities.h"
#include "TableOpsTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;

// A fast verifier (the smallest accepted count) for the tests that only need a well-formed one.
std::string QuickVerifier(const std::string& password) {
  // PBKDF2 cost grows with the count, so the smallest one keeps these tests fast. The range test
  // below refuses 999, while a count of 1000 verifies in the known vector.
  return PasswordVerifier::Create(password, PasswordVerifier::MinIterations);
}

// "$pbkdf2-sha256$i=<count>$<salt>$<key>" split at '$' (leading empty part dropped).
std::vector<std::string> Parts(const std::string& verifier) {
  // Starting at 1 skips the leading '$', so the text must not be empty: substr(1) on an empty
  // string throws. For "$a$b" the first find gives 2 and stores "a", then start is 3, find gives
  // npos and "b" is stored.
  std::vector<std::string> parts;
  std::size_t start = 1;
  while (true) {
    const auto end = verifier.find('$', start);
    parts.push_back(verifier.substr(start, end - start));
    // The break comes after the push so that the last part is kept, its oversized length being cut
    // by substr to the end of the text. It must also come before the next step, because npos + 1
    // wraps to 0 and the scan would begin again.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

// Hashes one password twice at the default count. Since the salts differ, the two texts differ,
// yet each verifies because Verify reads the salt and count back from the verifier it is given.
TEST(PasswordVerifier, WritesThePhcFormWithAFreshSalt) {
  const std::string first = PasswordVerifier::Create("correct horse");
  const std::string second = PasswordVerifier::Create("correct horse");
  const auto parts = Parts(first);
  // An ASSERT, since the lines below index parts 0 to 3 and must not run on a shorter split.
  ASSERT_EQ(parts.size(), 4u) << first;
  EXPECT_EQ(parts[0], "pbkdf2-sha256");
  EXPECT_EQ(parts[1], "i=600000");
  // Unpadded base64 carries 6 bits a character: 128 bits of salt need 22 characters, and 256 bits
  // of key need 43.
  EXPECT_EQ(parts[2].size(), 22u);  // 16 bytes of salt, unpadded base64
  EXPECT_EQ(parts[3].size(), 43u);  // 32 bytes of key
  EXPECT_EQ(first.find("correct"), std::string::npos);
  EXPECT_NE(Parts(second)[2], parts[2]);
  EXPECT_TRUE(PasswordVerifier::Verify(first, "correct horse"));
  EXPECT_TRUE(PasswordVerifier::Verify(second, "correct horse"));
  // The password is compared exactly as given. A trailing space makes it another password and is
  // not trimmed away.
  EXPECT_FALSE(PasswordVerifier::Verify(first, "correct horse "));
  EXPECT_FALSE(PasswordVerifier::Verify(first, ""));
}

// Pins the algorithm and the encoding to an outside result. The tests that create and then verify
// would still pass if both sides changed in the same way, but stored verifiers would then stop
// working.
TEST(PasswordVerifier, KnownVectorVerifies) {
  // PBKDF2-HMAC-SHA-256("password", "saltsaltsaltsalt", 1000, 32), computed independently.
  const std::string known =
      "$pbkdf2-sha256$i=1000$c2FsdHNhbHRzYWx0c2FsdA$"
      "8nX7hwFEzIB8aPajJTYK8weHQc5Ngz0pFVAKvSu4jQA";
  EXPECT_TRUE(PasswordVerifier::IsWellFormed(known));
  EXPECT_TRUE(PasswordVerifier::Verify(known, "password"));
  EXPECT_FALSE(PasswordVerifier::Verify(known, "Password"));
}

TEST(PasswordVerifier, CreateRefusesAnIterationCountOutOfRange) {
  // Each count lies one step outside the accepted range, and Create throws instead of clamping it.
  // The result is cast to void because only the exception matters.
  EXPECT_THROW((void)PasswordVerifier::Create("x", 999), Platform::ArgumentOutOfRangeException);
  EXPECT_THROW((void)PasswordVerifier::Create("x", 10000001), Platform::ArgumentOutOfRangeException);
  EXPECT_TRUE(PasswordVerifier::Verify(QuickVerifier("x"), "x"));
}

// Each bad value is built from a good verifier of "secret" and then checked with "secret". A
// lenient parser that read "01000" or "+1000" as 1000 would therefore accept the password and fail
// the test.
TEST(PasswordVerifier, MalformedOrOutOfRangeValuesNeverVerifyAndFailFast) {
  const std::string good = QuickVerifier("secret");
  const auto parts = Parts(good);
  const std::string salt = parts[2];
  const std::string key = parts[3];
  // The 20 characters are valid base64 for 120 bits, so only the length check, one byte below the
  // 16 required, can refuse this salt.
  const std::string shortSalt = "c2FsdHNhbHRzYWx0c2Fs";  // 15 bytes
  auto with = [&](const std::string& count, const std::string& s, const std::string& k) {
    return "$pbkdf2-sha256$i=" + count + "$" + s + "$" + k;
  };
  // The value is optional because Verify also takes a missing verifier. IsWellFormed is asked only
  // where there is a text to look at.
  struct Case {
    const char* name;
    std::optional<std::string> value;
  };
  // Most rows spoil a single part. 2147483648 is one past the largest signed 32-bit number, so a
  // count that wraps on parsing would show here. The '*' row keeps the salt at 22 characters, so
  // its alphabet and not its length is at fault. The short key has 40 characters, or 30 bytes, and
  // the long one 47, or 35 bytes.
  const std::vector<Case> cases = {
      {"missing", std::nullopt},
      {"empty", std::string()},
      {"plain text", std::string("secret")},
      {"other scheme", "$pbkdf2-sha512$i=1000$" + salt + "$" + key},
      {"count too small", with("999", salt, key)},
      {"count too large", with("10000001", salt, key)},
      {"count far too large", with("2147483648", salt, key)},
      {"negative count", with("-1000", salt, key)},
      {"leading zero", with("01000", salt, key)},
      {"count with sign", with("+1000", salt, key)},
      {"no count", with("", salt, key)},
      {"short salt", with("1000", shortSalt, key)},
      {"empty salt", with("1000", "", key)},
      {"salt not base64", with("1000", salt.substr(0, 21) + "*", key)},
      {"padded key", with("1000", salt, key + "=")},
      {"short key", with("1000", salt, key.substr(0, 40))},
      {"long key", with("1000", salt, key + "AAAA")},
      {"missing key", "$pbkdf2-sha256$i=1000$" + salt},
      {"extra part", good + "$x"},
      {"other parameter", "$pbkdf2-sha256$c=1000$" + salt + "$" + key},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.value) {
      EXPECT_FALSE(PasswordVerifier::IsWellFormed(*c.value));
    }
    // A bad stored value has to give a plain false. An exception would be reported for this case
    // by name, and the loop would go on with the next one.
    EXPECT_NO_THROW(EXPECT_FALSE(PasswordVerifier::Verify(c.value, "secret")));
  }
  // The control for the loop above: if the verifier that the cases are built from were itself
  // malformed, their refusals would prove nothing.
  EXPECT_TRUE(PasswordVerifier::IsWellFormed(good));

  // A huge count is rejected before any hashing: a value at the upper bound takes seconds,
  // one just past it returns at once.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(PasswordVerifier::Verify(with("99999999", salt, key), "secret"));
  // The steady clock is not moved by changes of the system time. Hashing 99999999 rounds would
  // take far longer than the half second allowed, so passing means that the count was checked
  // first.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(MemberAccountPasswords, SetThenCheckWithRightAndWrongPasswords) {
  auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
  // Set first, so that SetPassword has an outstanding temporary password to clear.
  account->SetTemporaryPassword(QuickVerifier("temp-1234"));
  account->SetPassword("Tr0ub4dor&3");
  // Clearing leaves the empty text, not null. The event test below relies on the same difference.
  EXPECT_EQ(account->TemporaryPassword(), std::string());
  ASSERT_TRUE(account->PasswordHash().has_value());
  EXPECT_EQ(account->PasswordHash()->find("Tr0ub4dor"), std::string::npos);
  EXPECT_TRUE(account->CheckPassword("Tr0ub4dor&3"));
  // The wrong entries cover a change of case, a missing last character, no password at all, and
  // the temporary password, which worked until SetPassword cleared it.
  for (const char* wrong : {"tr0ub4dor&3", "Tr0ub4dor&", "", "temp-1234"}) {
    EXPECT_FALSE(account->CheckPassword(wrong)) << wrong;
  }
}

TEST(MemberAccountPasswords, TwoHashesOfOnePasswordDifferAndBothVerify) {
  auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
  account->SetPassword("same");
  const auto first = account->PasswordHash();
  account->SetPassword("same");
  const auto second = account->PasswordHash();
  // Setting the same password again still stores a new hash, because a fresh salt is drawn each
  // time. Code must compare passwords through Verify, not by comparing stored texts.
  EXPECT_NE(first, second);
  EXPECT_TRUE(PasswordVerifier::Verify(first, "same"));
  EXPECT_TRUE(PasswordVerifier::Verify(second, "same"));
  EXPECT_TRUE(account->CheckPassword("same"));
}

// CheckPassword accepts a password that verifies against either column. With "both", "real" and
// "T3mp!" each pass and "other" fails. An account with neither verifier accepts nothing, not even
// the empty password, and a plain text in a column does not match itself.
TEST(MemberAccountPasswords, TemporaryOnlyAndEmptyAccounts) {
  struct Case {
    const char* name;
    std::optional<std::string> passwordHash;
    std::optional<std::string> temporaryPassword;
    std::vector<std::pair<std::string, bool>> checks;
  };
  const std::string temporary = QuickVerifier("T3mp!");
  const std::string real = QuickVerifier("real");
  const std::vector<Case> cases = {
      {"temporary only", std::nullopt, temporary, {{"T3mp!", true}, {"t3mp!", false}, {"", false}}},
      {"empty hash, temporary", std::string(), temporary, {{"T3mp!", true}, {"real", false}}},
      {"both", real, temporary, {{"real", true}, {"T3mp!", true}, {"other", false}}},
      {"both null", std::nullopt, std::nullopt, {{"", false}, {"anything", false}}},
      {"both empty", std::string(), std::string(), {{"", false}, {"anything", false}}},
      {"malformed hash, none temporary", std::string("$pbkdf2-sha256$i=5$AAAA$AAAA"), std::nullopt, {{"", false}}},
      {"plain text stored", std::string("real"), std::string("T3mp!"), {{"real", false}, {"T3mp!", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is read from JSON to put each pair of stored values in place directly, malformed
    // ones included. A missing value becomes JSON null, which keeps it apart from the empty text.
    auto account = FromJson<DbMemberData>(
        json{{"member", 7},
             {"passwordHash", c.passwordHash ? json(*c.passwordHash) : json(nullptr)},
             {"temporaryPassword", c.temporaryPassword ? json(*c.temporaryPassword) : json(nullptr)}});
    for (const auto& [password, expected] : c.checks) EXPECT_EQ(account->CheckPassword(password), expected) << password;
  }
}

TEST(MemberAccountPasswords, SetPasswordRaisesTwoEventsInOrder) {
  struct Case {
    const char* name;
    std::optional<std::string> temporaryBefore;
    // True when setting the temporary column to the empty text changes it. That is so for a
    // verifier and for null, but not for a column that is already empty.
    bool temporaryEvent;
  };
  const std::vector<Case> cases = {
      {"outstanding temporary", QuickVerifier("t"), true},
      {"null temporary", std::nullopt, true},  // null and the empty text differ
      {"already empty", std::string(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
    account->SetTemporaryPassword(c.temporaryBefore);
    // Events are switched on and the recorder attached only after the temporary password is set,
    // so the list holds nothing but the changes made by SetPassword.
    account->SetFireEvents(true);
    Recorder recorder(*account);
    account->SetPassword("pw");
    std::vector<std::string> columns;
    for (const auto& change : recorder.changes) columns.push_back(change.column);
    std::vector<std::string> expected;
    // The temporary password is cleared before the new hash is stored, and listeners see the
    // events in that order. When there is nothing to clear, the hash event stands alone.
    if (c.temporaryEvent) expected.push_back("md.temporaryPassword");
    expected.push_back("md.passwordHash");
    EXPECT_EQ(columns, expected);
    // Guards the calls of back() and front() below, which are undefined on an empty vector.
    ASSERT_FALSE(recorder.changes.empty());
    EXPECT_EQ(recorder.changes.back().type, ChangedEventType::StringNullable);
    EXPECT_EQ(recorder.changes.back().newValue, ColumnValue(account->PasswordHash()));
    if (c.temporaryEvent) {
      EXPECT_EQ(recorder.changes.front().newValue, ColumnValue(std::optional<std::string>("")));
    }
  }
}

// A role id is the member times 100 plus the role index, so dividing by 100 gives the member: 4200
// to 4299 all yield 42. The temporary member -2 matches through id -200.
TEST(MemberAccountRoles, RoleQueryTexts) {
  EXPECT_EQ(DbMemberData::GetRoleQuery(42, ConditionOp::Equal)->ToString(), "mrm.memberRoleID / 100 = 42");
  EXPECT_EQ(DbMemberData::GetRoleQuery(-2, ConditionOp::Equal)->ToString(), "mrm.memberRoleID / 100 = -2");
  EXPECT_EQ(DbMemberData::GetRoleQuery(42, ConditionOp::NotEqual)->ToString(), "mrm.memberRoleID / 100 != 42");
  // Without arguments the right side is the member column instead of a number, which turns the
  // condition into a join of the two tables.
  EXPECT_EQ(DbMemberData::GetRoleQuery()->ToString(), "mrm.memberRoleID / 100 = md.member");
  // The tables compared are named, so a search with the query alone brings them in.
  EXPECT_EQ(DbMemberData::GetRoleQuery(42, ConditionOp::Equal)->ReferencedTables(), std::vector<std::string>{"mrm"});
  EXPECT_EQ(DbMemberData::GetRoleQuery()->ReferencedTables(), (std::vector<std::string>{"mrm", "md"}));
  EXPECT_EQ(DbMemberData::None, -1);
  EXPECT_EQ(DbMemberData::MaxRoles, 100);
  // The two None values must agree: -100 / 100 is -1, so "no role" leads to "no member".
  EXPECT_EQ(DbMemberRoleMaster::GetMember(DbMemberRoleMaster::None), DbMemberData::None);
}

TEST(MemberAccountRows, TupleOfANewAccountAndJsonRow) {
  Testing::TagSequence tags({1234567});
  auto account = DbMemberData::Create(DbStatusMasterKeys::Active);
  account->SetMembershipType(3);
  account->SetRoleQuantity(1);
  const std::string tuple = account->ToRowString();
  // rfind with position 0 can match only at the start, so this is a prefix test. DEFAULT leaves
  // the first column to the server.
  EXPECT_EQ(tuple.rfind("(DEFAULT,NULL,NULL,NULL,", 0), 0u) << tuple;
  // The closing bracket in the searched text ties these values to the end of the tuple. The 3 is
  // the membership type set above.
  EXPECT_NE(tuple.find(",3,NULL,NULL,NULL,NULL,0,1,1)"), std::string::npos) << tuple;

  account->BVerificationList()->Add(5);
  account->SetPassword("pw");
  const std::string withHash = account->ToRowString();
  EXPECT_EQ(withHash.rfind("(DEFAULT," + Text(*account->PasswordHash()) + ",NULL,NULL,", 0), 0u) << withHash;
  // The list column was NULL while the list was empty and becomes an array literal once it holds a
  // value. The columns around it keep their places.
  EXPECT_NE(withHash.find(",3,NULL,ARRAY[5],NULL,NULL,0,1,1)"), std::string::npos) << withHash;
}

// The number passed to the cache writers is the member the cache is for. Only when it equals the
// row's own member are the two verifiers written; for 43 they become null, while the other columns
// checked here stay.
TEST(MemberAccountRows, CacheFormLeavesOutAnotherMembersVerifiers) {
  const std::string hash = QuickVerifier("pw");
  const std::string temporary = QuickVerifier("tmp");
  auto account = FromJson<DbMemberData>(
      json{{"member", 42}, {"passwordHash", hash}, {"temporaryPassword", temporary}, {"roleQuantity", 2}});
  json own = json::object();
  account->WriteJsonForCache(own, 42);
  EXPECT_EQ(own["passwordHash"], hash);
  EXPECT_EQ(own["temporaryPassword"], temporary);
  json other = json::object();
  account->WriteJsonForCache(other, 43);
  EXPECT_TRUE(other["passwordHash"].is_null());
  EXPECT_TRUE(other["temporaryPassword"].is_null());
  EXPECT_EQ(other["member"], 42);
  EXPECT_EQ(other["roleQuantity"], 2);
  // Position 20 is the last digit of the count in "$pbkdf2-sha256$i=1000$", so the searched text
  // holds the whole salt and key. Looking through the full dump also catches a copy under another
  // name.
  EXPECT_EQ(other.dump().find(hash.substr(20)), std::string::npos);
  // The text form is the same saved form, byte for byte.
  EXPECT_EQ(account->WriteTextForCache(42), own.dump());
  // dump() writes the keys of a default json object in sorted order, so the text writer has to
  // produce that same order and spacing.
  EXPECT_EQ(account->WriteTextForCache(43), other.dump());
  // The row itself keeps its verifiers.
  EXPECT_TRUE(account->CheckPassword("pw"));
}

}  // namespace
}  // namespace Kelvora::Client::Tables
