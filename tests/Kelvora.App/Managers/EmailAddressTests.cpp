// The e-mail manager's address operations over one table of texts: which are bare valid
// addresses, which mailbox each reads as, which word could be an address and what the rest is.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Managers/Email/EmailManager.h"

namespace Kelvora::App {
namespace {

using Data::MailAddress;

struct AddressCase {
  std::string text;
  bool valid;                          // IsValidAddress
  bool parsed;                         // TryParseAddress's answer
  std::optional<MailAddress> mailbox;  // its out value
  bool couldBe;                        // CouldBeAddress of the whole text
  std::string word;                    // TryExtractAddress: the address word ("" : none)
  std::string others;                  // and the other words
};

TEST(EmailAddresses, OneTableOverTheFourOperations) {
  const MailAddress ana{"ana@x.org", ""};
  const std::vector<AddressCase> cases = {
      {"ana@x.org", true, true, ana, true, "ana@x.org", ""},
      {"Ana@X.ORG", true, true, ana, true, "Ana@X.ORG", ""},
      {" ana@x.org", false, true, ana, true, "ana@x.org", ""},
      {"Ana <ana@x.org>", false, true, MailAddress{"ana@x.org", "Ana"}, true, "<ana@x.org>", "Ana"},
      {"<ana@x.org>", false, true, ana, true, "<ana@x.org>", ""},
      {"\"Ana B\" <Ana@X.org>", false, true, MailAddress{"ana@x.org", "Ana B"}, true, "<Ana@X.org>", "\"Ana B\""},
      {"Ana Berg ana@x.org", false, true, MailAddress{"ana@x.org", "Ana Berg"}, true, "ana@x.org", "Ana Berg"},
      {"ana@@x.org", false, false, std::nullopt, true, "ana@@x.org", ""},
      {"@x.org", false, false, std::nullopt, false, "", "@x.org"},
      {"ana@", false, false, std::nullopt, false, "", "ana@"},
      {" @x.org", false, false, std::nullopt, true, "", " @x.org"},
      {"", false, false, std::nullopt, false, "", ""},
      {"\"Ana\" <ana@x.org", false, false, std::nullopt, true, "<ana@x.org", "\"Ana\""},
      {"Ana \"B\" <ana@x.org>", false, false, std::nullopt, true, "<ana@x.org>", "Ana \"B\""},
      // A mailbox whose address part holds no word that could be one: false, the parse kept.
      {"\"Ana\" <x @y>", false, false, MailAddress{"x @y", "Ana"}, true, "", "\"Ana\" <x @y>"},
      // A header line break or a second mailbox is never one address.
      {"a@b.c\r\nBcc: d@e.f", false, false, std::nullopt, true, "a@b.c\r\nBcc:", "d@e.f"},
      {"a@b.c,d@e.f", false, false, std::nullopt, true, "a@b.c,d@e.f", ""},
      {"a@b.c;d@e.f", false, false, std::nullopt, true, "a@b.c;d@e.f", ""},
      {"a@b.c\n", false, false, std::nullopt, true, "a@b.c\n", ""},
  };
  const AppManager::EmailManager emails;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << '"');
    EXPECT_EQ(emails.IsValidAddress(c.text), c.valid);
    std::optional<MailAddress> mailbox = MailAddress{"stale", "stale"};
    EXPECT_EQ(emails.TryParseAddress(c.text, mailbox), c.parsed);
    EXPECT_EQ(mailbox, c.mailbox);
    EXPECT_EQ(AppManager::EmailManager::CouldBeAddress(c.text), c.couldBe);
    std::string word = "stale";
    std::string others = "stale";
    EXPECT_EQ(emails.TryExtractAddress(c.text, word, others), !c.word.empty());
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(others, c.others);
  }
}

}  // namespace
}  // namespace Kelvora::App
