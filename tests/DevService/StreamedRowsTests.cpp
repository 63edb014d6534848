// Rows handed over while they arrive: all of them in order, and a failure at any point (of the
// statement or of the handler) leaves the connection ready for the next statement.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DevService/Database.h"
#include "DevService/Testing/DevServiceEnvironment.h"

namespace DevService::Tests {
namespace {

class DevServiceStreamedRows : public ::testing::Test {
 protected:
  Connection connection{Testing::DevServiceEnvironment::Instance().ServiceConnInfo()};

  // Streams `sql` in a read-only transaction; the values of the first column, as handed over.
  std::vector<std::string> Stream(const std::string& sql, int throwAtRow = -1) {
    std::vector<std::string> seen;
    Transaction tx(connection, true, 5000);
    tx.StreamAndCommit(sql, {}, [&](const Result& rows) {
      for (int row = 0; row < rows.Rows(); ++row) {
        if (static_cast<int>(seen.size()) == throwAtRow) throw std::runtime_error("handler failed");
        seen.emplace_back(rows.Value(row, 0));
      }
    });
    return seen;
  }

  // The connection is out of the failed exchange and its transaction: a plain statement runs.
  void ExpectUsable() {
    Result result = connection.Exec("SELECT current_setting('transaction_read_only'), 41 + 1");
    EXPECT_EQ(result.Value(0, 0), "off");
    EXPECT_EQ(result.Value(0, 1), "42");
  }
};

TEST_F(DevServiceStreamedRows, EveryRowArrivesInOrderAndNullsStayNull) {
  std::vector<std::string> seen = Stream("SELECT g::text AS v FROM generate_series(1, 5000) g ORDER BY g");
  ASSERT_EQ(seen.size(), 5000u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(seen[i], std::to_string(i + 1));

  bool null = false;
  Transaction(connection, true, 5000).StreamAndCommit("SELECT NULL::text", {}, [&](const Result& rows) {
    null = rows.Rows() == 1 && rows.IsNull(0, 0);
  });
  EXPECT_TRUE(null);
  EXPECT_TRUE(Stream("SELECT 1 WHERE false").empty());
  ExpectUsable();
}

TEST_F(DevServiceStreamedRows, AStatementFailingAfterItsFirstRowsThrowsItsErrorAndTheConnectionGoesOn) {
  // The scan hands rows 1 and 2 over before row 3 divides by zero; a throwing handler does not
  // hide the statement's own error.
  const std::string failing = "SELECT g, 1 / (3 - g) FROM generate_series(1, 5) g";
  for (int throwAtRow : {-1, 0}) {
    try {
      Stream(failing, throwAtRow);
      ADD_FAILURE() << "no error";
    } catch (const SqlError& e) {
      EXPECT_EQ(e.SqlState(), "22012") << e.Message();
    }
    ExpectUsable();
  }
}

TEST_F(DevServiceStreamedRows, AThrowingHandlerGetsNoMoreRowsAndItsErrorComesAfterTheWholeAnswer) {
  int calls = 0;
  Transaction tx(connection, true, 5000);
  EXPECT_THROW(tx.StreamAndCommit("SELECT g FROM generate_series(1, 3000) g", {},
                                  [&](const Result&) {
                                    if (++calls == 10) throw std::runtime_error("handler failed");
                                  }),
               std::runtime_error);
  EXPECT_EQ(calls, 10);
  ExpectUsable();
  EXPECT_EQ(Stream("SELECT 7"), std::vector<std::string>{"7"});
}

}  // namespace
}  // namespace DevService::Tests
