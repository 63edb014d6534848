/*
 * Starts a private PostgreSQL server by running initdb and pg_ctl through the shell, then keeps
 * one libpq connection to it for the SQL methods. Data, logs and socket share one temporary
 * folder, so removing that folder removes everything. Stop undoes whatever part of the start was
 * reached and serves both the destructor and a failed constructor.
 */
#include "tests/Kelvora.Client/PgTempCluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Kelvora::Client::Testing {
namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";

// A file that cannot be opened reads as empty text, so Run can join all three logs even when a
// later step never wrote its own.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PgTempCluster::PgTempCluster() {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/kelvora-pg-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  ::chmod(root_.c_str(), 0755);
  std::string asPostgres;
  if (::geteuid() == 0) {
    const passwd* user = ::getpwnam("postgres");
    if (user == nullptr) throw std::runtime_error("no postgres user to run the server as");
    // The server account must own the folder to create the data directory, log and socket in it.
    if (::chown(root_.c_str(), user->pw_uid, user->pw_gid) != 0) throw std::runtime_error("chown failed");
    asPostgres = "runuser -u postgres -- ";
  }
  // A throwing constructor never reaches the destructor, so the server and folder are released
  // here before the error goes on.
  try {
    Run(asPostgres + kBin + "initdb -D " + root_ + "/data -A trust -U postgres -E UTF8 --no-locale > " + root_ +
            "/initdb.log 2>&1",
        "initdb");
    // -w waits, up to 60 seconds, until the server accepts connections, so the connect below needs
    // no retry. fsync=off trades crash durability for speed, which costs nothing for data that is
    // thrown away.
    Run(asPostgres + kBin + "pg_ctl -D " + root_ + "/data -l " + root_ + "/server.log -w -t 60 -o \"-c " +
            "listen_addresses='' -c unix_socket_directories='" + root_ + "' -c fsync=off\" start > " + root_ +
            "/pg_ctl.log 2>&1",
        "pg_ctl start");
    // Set only once the start succeeded; Stop calls pg_ctl stop only when it is true.
    started_ = true;
    // libpq takes a host that begins with a slash as the socket directory.
    const std::string conninfo = "host=" + root_ + " dbname=postgres user=postgres";
    connection_ = PQconnectdb(conninfo.c_str());
    if (PQstatus(connection_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(connection_));
  } catch (...) {
    Stop();
    throw;
  }
}

PgTempCluster::~PgTempCluster() { Stop(); }

// Each part is reset once released, so a second call does nothing.
void PgTempCluster::Stop() noexcept {
  if (connection_ != nullptr) {
    PQfinish(connection_);
    connection_ = nullptr;
  }
  if (started_) {
    const std::string asPostgres = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
    // Immediate mode skips the orderly shutdown, as the data is deleted next. -w holds the removal
    // back until the server has gone.
    const std::string stop = asPostgres + kBin + "pg_ctl -D " + root_ + "/data -m immediate -w stop > /dev/null 2>&1";
    [[maybe_unused]] int rc = std::system(stop.c_str());
    started_ = false;
  }
  if (!root_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
    root_.clear();
  }
}

// The logs are read before the exception leaves, because Stop then deletes them with the folder.
void PgTempCluster::Run(const std::string& command, const std::string& what) const {
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error(what + " failed: " + ReadFile(root_ + "/initdb.log") + ReadFile(root_ + "/pg_ctl.log") +
                             ReadFile(root_ + "/server.log"));
  }
}

void PgTempCluster::Execute(const std::string& sql) {
  PGresult* result = PQexec(connection_, sql.c_str());
  const auto status = PQresultStatus(result);
  // The text belongs to the result, so it is copied before PQclear.
  std::string error = PQresultErrorMessage(result);
  PQclear(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(error + " in: " + sql);
}

std::vector<std::optional<std::string>> PgTempCluster::QueryColumn(const std::string& sql) {
  PGresult* result = PQexec(connection_, sql.c_str());
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    std::string error = PQresultErrorMessage(result);
    PQclear(result);
    throw std::runtime_error(error + " in: " + sql);
  }
  std::vector<std::optional<std::string>> values;
  for (int row = 0; row < PQntuples(result); ++row) {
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

// No row and a first row holding NULL both come back as nullopt; QueryColumn tells them apart by
// its size.
std::optional<std::string> PgTempCluster::QueryValue(const std::string& sql) {
  auto values = QueryColumn(sql);
  return values.empty() ? std::nullopt : values.front();
}

}  // namespace Kelvora::Client::Testing
