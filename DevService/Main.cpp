// DevService: the test service as a program.
//
//   DevService --db "host=/tmp/pg dbname=kelvora user=devservice" --port 8080
//   DevService --print-schema            # the DDL it loads, then exit
//
// Options: --schema PATH (default: the project's schema file), --lookup-rows PATH (default: the
// project's fixed lookup rows; "" for none), --db CONNINFO, --port N (0: a
// free port), --statement-timeout MS, --threads N, --quiet (no request log). Prints the base
// address once it serves; stops on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "DevService/DevServer.h"
#include "DevService/Schema.h"
#include "Platform/Core/NumberText.h"

#ifndef KELVORA_SCHEMA_FILE
#define KELVORA_SCHEMA_FILE "Kelvora.Client/Tables/schema.json"
#endif
#ifndef KELVORA_LOOKUP_ROWS_FILE
#define KELVORA_LOOKUP_ROWS_FILE "DevService/LookupRows.json"
#endif

namespace {

int Usage() {
  std::cerr << "usage: DevService [--schema PATH] [--lookup-rows PATH] [--db CONNINFO] [--port N]\n"
               "                  [--statement-timeout MS] [--threads N] [--quiet] [--print-schema]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string schemaPath = KELVORA_SCHEMA_FILE;
  std::string lookupRowsPath = KELVORA_LOOKUP_ROWS_FILE;
  DevService::DevServerOptions options;
  bool printSchema = false;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    auto number = [&](int& target) {
      const char* text = next();
      auto value = text ? Platform::TryParseInt64(text) : std::nullopt;
      if (!value || *value < 0 || *value > 1'000'000) return false;
      target = static_cast<int>(*value);
      return true;
    };
    if (arg == "--print-schema") {
      printSchema = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--schema") {
      const char* text = next();
      if (!text) return Usage();
      schemaPath = text;
    } else if (arg == "--lookup-rows") {
      const char* text = next();
      if (!text) return Usage();
      lookupRowsPath = text;
    } else if (arg == "--db") {
      const char* text = next();
      if (!text) return Usage();
      options.ConnInfo = text;
    } else if (arg == "--port") {
      if (!number(options.Port) || options.Port > 65535) return Usage();
    } else if (arg == "--statement-timeout") {
      if (!number(options.StatementTimeoutMs)) return Usage();
    } else if (arg == "--threads") {
      if (!number(options.Threads) || options.Threads < 1) return Usage();
    } else {
      return Usage();
    }
  }

  try {
    DevService::Schema schema = DevService::Schema::Load(schemaPath, lookupRowsPath);
    if (printSchema) {
      std::cout << schema.Ddl();
      return 0;
    }
    if (options.ConnInfo.empty()) return Usage();
    if (!quiet) options.Log = [](std::string_view line) { std::cerr << line << '\n'; };

    // The signals are taken by sigwait below, before any thread exists to receive them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    DevService::DevServer server(std::move(schema), options);
    server.LoadSchema();
    int port = server.Start();
    std::cout << "DevService listening on http://127.0.0.1:" << port << "/" << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "DevService: " << e.what() << '\n';
    return 1;
  }
}
