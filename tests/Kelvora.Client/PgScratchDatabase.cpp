/*
 * Gives a test its own database on the shared cluster and runs raw SQL in it through libpq. The
 * constructor creates the database over the cluster's superuser connection, then opens a second
 * connection into it, which the query methods use. Each result is copied into C++ strings before
 * it is cleared.
 */
#include "tests/Kelvora.Client/PgScratchDatabase.h"

#include <libpq-fe.h>

#include <stdexcept>

namespace Kelvora::Client::Testing {

namespace {
// Incremented before use, so the names run scratch_1, scratch_2 and so on, and two objects in one
// program never share a database. A plain int: construct from one thread at a time.
int scratchDatabases = 0;
}  // namespace

PgScratchDatabase::PgScratchDatabase()
    : cluster_(DevService::Testing::PgTempCluster::Shared()),
      database_("scratch_" + std::to_string(++scratchDatabases)) {
  cluster_.ExecAsSuperuser("CREATE DATABASE " + database_);
  connection_ = PQconnectdb(cluster_.ConnInfo(database_).c_str());
  if (PQstatus(connection_) != CONNECTION_OK) {
    std::string error = PQerrorMessage(connection_);
    // The message belongs to the connection, so it is copied first. The destructor does not run
    // when a constructor throws, hence the explicit finish.
    PQfinish(connection_);
    throw std::runtime_error(error);
  }
}

PgScratchDatabase::~PgScratchDatabase() {
  // PostgreSQL refuses to drop a database that has sessions, so this one closes first; FORCE ends
  // others still open.
  PQfinish(connection_);
  try {
    cluster_.ExecAsSuperuser("DROP DATABASE " + database_ + " WITH (FORCE)");
  } catch (const std::exception&) {
    // The cluster and all its databases go at the end of the program.
  }
}

void PgScratchDatabase::Execute(const std::string& sql) {
  PGresult* result = PQexec(connection_, sql.c_str());
  const auto status = PQresultStatus(result);
  std::string error = PQresultErrorMessage(result);
  PQclear(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(error + " in: " + sql);
}

std::vector<std::optional<std::string>> PgScratchDatabase::QueryColumn(const std::string& sql) {
  PGresult* result = PQexec(connection_, sql.c_str());
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    std::string error = PQresultErrorMessage(result);
    PQclear(result);
    throw std::runtime_error(error + " in: " + sql);
  }
  std::vector<std::optional<std::string>> values;
  for (int row = 0; row < PQntuples(result); ++row) {
    // PQgetvalue gives an empty string for NULL too, so only this test tells the two apart.
    if (PQgetisnull(result, row, 0)) {
      values.emplace_back(std::nullopt);
    } else {
      values.emplace_back(
          std::string(PQgetvalue(result, row, 0), static_cast<std::size_t>(PQgetlength(result, row, 0))));
    }
  }
  PQclear(result);
  return values;
}

std::optional<std::string> PgScratchDatabase::QueryValue(const std::string& sql) {
  auto values = QueryColumn(sql);
  return values.empty() ? std::nullopt : values.front();
}

}  // namespace Kelvora::Client::Testing
