// The database service protocol at the wire: inserts, column and element updates, searches,
// counts, e-mails, the status codes, and the refusal of statements a request tries to add.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "SampleRows.h"
#include "ServiceClient.h"

namespace DevService::Tests {
namespace {

using nlohmann::json;

class DevServiceProtocol : public ::testing::Test {
 protected:
  void SetUp() override { Testing::DevServiceEnvironment::Instance().Reset(); }

  const TableSchema& Table(const std::string& abbr) {
    return *Testing::DevServiceEnvironment::Instance().Server().GetSchema().FindTable(abbr);
  }
  // Inserts a sample row and returns its key (the service's for serial tables).
  std::int64_t InsertSample(const std::string& abbr, int seed, const std::map<std::string, SampleValue>& given = {}) {
    const TableSchema& table = Table(abbr);
    Answer answer = client.Insert(abbr, MakeRow(table, seed, given).Tuple, table.ServerAssignedKey);
    EXPECT_EQ(answer.Status, 200) << answer.Body;
    if (table.ServerAssignedKey) return answer.Json().get<std::int64_t>();
    return given.at(table.Key).Expected.get<std::int64_t>();
  }
  json Row(const std::string& abbr, std::int64_t key) {
    Answer answer = client.Search(" WHERE " + abbr + "." + Table(abbr).Key + " = " + std::to_string(key), {abbr});
    EXPECT_EQ(answer.Status, 200) << answer.Body;
    json rows = answer.Json();
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? json() : rows[0];
  }
  std::int64_t Count(const std::string& abbr) { return client.Count("", {abbr}).Json().get<std::int64_t>(); }

  // A row of the non-serial table of phone and e-mail types.
  std::string PetTuple(int key, const std::string& name) {
    return "(" + std::to_string(key) + "," + Text(name) + ",'2024-03-05T14:07:09',1)";
  }

  ServiceClient client;
};

TEST_F(DevServiceProtocol, SerialInsertAnswersNewKeyAndPlainInsertAnswersNothing) {
  const TableSchema& fm = Table("fm");
  Answer first = client.Insert("fm", MakeRow(fm, 1).Tuple, true);
  Answer second = client.Insert("fm", MakeRow(fm, 2).Tuple, true);
  EXPECT_EQ(first.Status, 200);
  EXPECT_EQ(first.Json(), 1);
  EXPECT_EQ(second.Json(), 2);

  Answer plain = client.Insert("pet", PetTuple(7, "Mobile"), false);
  EXPECT_EQ(plain.Status, 200);
  EXPECT_EQ(plain.Body, "");
  EXPECT_EQ(Row("pet", 7)["name"], "Mobile");
}

TEST_F(DevServiceProtocol, InsertOfDuplicateKeyIsConflictAndOfTwoRowsIsRefused) {
  ASSERT_EQ(client.Insert("pet", PetTuple(7, "Mobile"), false).Status, 200);
  Answer duplicate = client.Insert("pet", PetTuple(7, "Other"), false);
  EXPECT_EQ(duplicate.Status, 409);
  EXPECT_NE(duplicate.Body.find("Unique"), std::string::npos);

  Answer two = client.Insert("pet", PetTuple(8, "A") + "," + PetTuple(9, "B"), false);
  EXPECT_EQ(two.Status, 400);
  EXPECT_EQ(Count("pet"), 1);

  // A child whose parent does not exist breaks the parent link.
  Answer orphan = client.Insert("pd", MakeRow(Table("pd"), 3, {{"parentID", {"999", 999}}}).Tuple, true);
  EXPECT_EQ(orphan.Status, 409);
  EXPECT_EQ(Count("pd"), 0);
}

TEST_F(DevServiceProtocol, PatchSetsColumnsWithLastUpdated) {
  ASSERT_EQ(client.Insert("pet", PetTuple(7, "Mobile"), false).Status, 200);
  Answer answer =
      client.Patch("/database/pet/7", json{{"name", Text("Work")}, {"lastUpdated", "'2025-01-02T03:04:05'"}});
  EXPECT_EQ(answer.Status, 200) << answer.Body;
  json row = Row("pet", 7);
  EXPECT_EQ(row["name"], "Work");
  EXPECT_EQ(row["lastUpdated"], "2025-01-02T03:04:05Z");
}

TEST_F(DevServiceProtocol, PatchSetsArrayElementsCountedFromOne) {
  // fieldIDList may be NULL; featureMasterIDList of fm2 is an array that is never NULL.
  std::int64_t fm = InsertSample("fm", 1, {{"fieldIDList", {"NULL", nullptr}}});
  std::string path = "/database/fm/" + std::to_string(fm);
  EXPECT_EQ(client.Patch(path, json{{"fieldIDList[3]", "7"}}).Status, 200);
  EXPECT_EQ(Row("fm", fm)["fieldIDList"], json::parse("[null,null,7]"));
  EXPECT_EQ(client.Patch(path, json{{"fieldIDList[5]", "8"}}).Status, 200);   // past the end
  EXPECT_EQ(client.Patch(path, json{{"fieldIDList[1]", "-1"}}).Status, 200);  // in place
  EXPECT_EQ(Row("fm", fm)["fieldIDList"], json::parse("[-1,null,7,null,8]"));

  std::int64_t fm2 = InsertSample("fm2", 1, {{"featureMasterIDList", {"'{}'", json::array()}}});
  EXPECT_EQ(client.Patch("/database/fm2/" + std::to_string(fm2), json{{"featureMasterIDList[1]", "42"}}).Status, 200);
  EXPECT_EQ(Row("fm2", fm2)["featureMasterIDList"], json::parse("[42]"));

  // Flags and text elements take their own literals.
  std::int64_t pm = InsertSample("pm", 1, {{"roleFlagsList", {"NULL", nullptr}}});
  EXPECT_EQ(client.Patch("/database/pm/" + std::to_string(pm), json{{"roleFlagsList[2]", "B'000011'"}}).Status, 200);
  EXPECT_EQ(Row("pm", pm)["roleFlagsList"], json::parse("[null,[false,false,false,false,true,true]]"));
  EXPECT_EQ(client.Patch("/database/fm2/" + std::to_string(fm2), json{{"tableNameList[1]", Text("ma")}}).Status, 200);
  EXPECT_EQ(Row("fm2", fm2)["tableNameList"][0], "ma");

  // A 16-bit array keeps its element type.
  std::int64_t role = InsertSample("mrm", 1, {{"memberRoleID", {"420100", 420100}}});
  std::int64_t mc2 =
      InsertSample("mc2", 2, {{"parentID", {std::to_string(role), role}}, {"statusList", {"'{}'", json::array()}}});
  EXPECT_EQ(client.Patch("/database/mc2/" + std::to_string(mc2), json{{"statusList[2]", "-60"}}).Status, 200);
  EXPECT_EQ(Row("mc2", mc2)["statusList"], json::parse("[null,-60]"));
  EXPECT_EQ(client.Patch("/database/mc2/" + std::to_string(mc2), json{{"statusList[1]", "40000"}}).Status, 500);
}

TEST_F(DevServiceProtocol, RefusedRequestsAnswerTheirStatus) {
  ASSERT_EQ(client.Insert("pet", PetTuple(7, "Mobile"), false).Status, 200);
  struct Case {
    const char* Name;
    std::string Path;
    json Body;
    int Status;
  };
  const Case cases[] = {
      {"missing row", "/database/pet/8", json{{"name", Text("x")}}, 404},
      {"unknown table", "/database/nope/7", json{{"name", Text("x")}}, 400},
      {"unknown column", "/database/pet/7", json{{"nope", Text("x")}}, 400},
      {"column of another case", "/database/pet/7", json{{"NAME", Text("x")}}, 400},
      {"bad key", "/database/pet/7x", json{{"name", Text("x")}}, 400},
      {"element of a plain column", "/database/pet/7", json{{"name[1]", Text("x")}}, 400},
      {"element zero", "/database/fm/1", json{{"fieldIDList[0]", "1"}}, 400},
      {"value not a text", "/database/pet/7", json{{"status", 2}}, 400},
      {"empty body", "/database/pet/7", json::object(), 400},
      {"bad literal", "/database/pet/7", json{{"status", "'abc'"}}, 500},
  };
  for (const Case& c : cases) {
    Answer answer = client.Patch(c.Path, c.Body);
    EXPECT_EQ(answer.Status, c.Status) << c.Name << ": " << answer.Body;
    EXPECT_FALSE(answer.Body.empty()) << c.Name;
  }
  EXPECT_EQ(client.Post("/database/nope", json{{"rowString", "(1)"}, {"serial", false}}).Status, 400);
  EXPECT_EQ(client.Post("/database/pet", std::string("{not json")).Status, 400);
  EXPECT_EQ(client.Post("/database/pet", json{{"serial", false}}).Status, 400);
  EXPECT_EQ(client.Search("", {"nope"}).Status, 400);
  EXPECT_EQ(client.Search("", {"pet"}, json::array({"pet.nope"})).Status, 400);
  EXPECT_EQ(client.Search("", {"pet"}, json::array({"ma.city"})).Status, 400);
  EXPECT_EQ(client.Search(" ORDER BY pet.name", {"pet"}).Status, 400);
  EXPECT_EQ(client.Post("/nowhere", std::string("{}")).Status, 400);
  EXPECT_EQ(client.Get("/search").Status, 400);
  EXPECT_EQ(Row("pet", 7)["name"], "Mobile");
}

TEST_F(DevServiceProtocol, ASearchFailingAfterItsFirstRowsAnswersOnlyTheError) {
  for (int key = 1; key <= 5; ++key) ASSERT_EQ(client.Insert("pet", PetTuple(key, "p"), false).Status, 200);
  // A column search has no ORDER BY: rows 1 and 2 are on their way before row 3 divides by zero.
  const std::string where = " WHERE 1 / (3 - pet.rowID) >= 0";
  for (int i = 0; i < 3; ++i) {
    Answer failed = client.Search(where, {"pet"}, json::array({"pet.rowID"}));
    EXPECT_EQ(failed.Status, 500);
    EXPECT_EQ(failed.Body, "SQL error 22012: division by zero");
  }
  EXPECT_EQ(client.Search(" WHERE pet.rowID < 3", {"pet"}, json::array({"pet.rowID"})).Body,
            R"([{"rowID":1},{"rowID":2}])");
}

TEST_F(DevServiceProtocol, StackedStatementsAreRefusedAndTheTableSurvives) {
  ASSERT_EQ(client.Insert("pet", PetTuple(7, "Mobile"), false).Status, 200);
  const std::string drop = "; DROP TABLE pet";
  Answer search = client.Search(" WHERE pet.rowID = 7" + drop, {"pet"});
  Answer count = client.Count(" WHERE pet.rowID = 7" + drop, {"pet"});
  Answer insert = client.Insert("pet", PetTuple(8, "x") + drop, false);
  Answer patch = client.Patch("/database/pet/7", json{{"name", Text("x") + drop}});
  for (const Answer* answer : {&search, &count, &insert, &patch}) {
    EXPECT_GE(answer->Status, 400) << answer->Body;
  }
  EXPECT_EQ(Count("pet"), 1);
  EXPECT_EQ(Row("pet", 7)["name"], "Mobile");
}

TEST_F(DevServiceProtocol, SearchesCannotWrite) {
  ASSERT_EQ(client.Insert("pet", PetTuple(7, "Mobile"), false).Status, 200);
  const char* hidden[] = {
      " WHERE pet.rowID = 7; UPDATE pet SET name = 'x'",
      " WHERE pet.rowID IN (WITH u AS (UPDATE pet SET name = 'x' RETURNING rowID) SELECT rowID FROM u)",
      " WHERE nextval(pg_get_serial_sequence('fm', 'rowid')) > 0",
      " WHERE set_config('transaction_read_only', 'off', true) = 'off' AND "
      "nextval(pg_get_serial_sequence('fm', 'rowid')) > 0",
  };
  for (const char* where : hidden) {
    EXPECT_GE(client.Search(where, {"pet"}).Status, 400) << where;
    EXPECT_GE(client.Count(where, {"pet"}).Status, 400) << where;
  }
  // A search that changes its session's settings changes nothing for the next request.
  EXPECT_EQ(client.Search(" WHERE set_config('default_transaction_read_only', 'off', false) = 'off'", {"pet"}).Status,
            200);
  EXPECT_EQ(
      client.Search(" WHERE pet.rowID = 7 AND nextval(pg_get_serial_sequence('fm', 'rowid')) > 0", {"pet"}).Status,
      500);
  EXPECT_EQ(Row("pet", 7)["name"], "Mobile");
  EXPECT_EQ(client.Insert("fm", MakeRow(Table("fm"), 1).Tuple, true).Json(), 1);
}

TEST_F(DevServiceProtocol, AnswersTheJsonFormsTheClientReads) {
  ASSERT_EQ(
      client
          .Insert("tzm",
                  "(5," + Text("Somewhere/Town") + ",NULL,NULL,True,'PT-300M','PT1563.5M','2024-03-05T14:07:09',1)",
                  false)
          .Status,
      200);
  json zone = Row("tzm", 5);
  EXPECT_EQ(zone["uTCOffset"], "-05:00:00");
  EXPECT_EQ(zone["dSTOffset"], "1.02:03:30");
  EXPECT_EQ(zone["lastUpdated"], "2024-03-05T14:07:09Z");
  EXPECT_EQ(zone["dSTActive"], true);
  EXPECT_TRUE(zone["abbreviation"].is_null());
  EXPECT_EQ(zone["rowID"], 5);

  std::int64_t pm = InsertSample("pm", 1,
                                 {{"everyoneFlags", {"B'100001'", nullptr}},
                                  {"connectedFlags", {"NULL", nullptr}},
                                  {"roleFlagsList", {"ARRAY[B'111111',B'000000']", nullptr}}});
  json permissions = Row("pm", pm);
  EXPECT_EQ(permissions["everyoneFlags"], json::parse("[true,false,false,false,false,true]"));
  EXPECT_TRUE(permissions["connectedFlags"].is_null());
  EXPECT_EQ(permissions["roleFlagsList"],
            json::parse("[[true,true,true,true,true,true],[false,false,false,false,false,false]]"));

  // Action items: each element a JSON string holding the item's object.
  std::int64_t pm5 = InsertSample("pm5", 1);
  std::int64_t pd = InsertSample("pd", 2, {{"parentID", {std::to_string(pm5), pm5}}});
  std::int64_t pt = InsertSample("pt", 3, {{"parentID", {std::to_string(pd), pd}}});
  json items = Row("pt", pt)["actionItemsList"];
  ASSERT_EQ(items.size(), 2u);
  ASSERT_TRUE(items[0].is_string());
  EXPECT_EQ(json::parse(items[0].get<std::string>()), json::parse(R"({"ID":1,"Name":"Buy 'milk'","Done":true})"));
  EXPECT_EQ(client
                .Patch("/database/pt/" + std::to_string(pt),
                       json{{"actionItemsList[3]", Text(R"({"ID":3,"Name":"New","Done":false})") + "::JSONB"}})
                .Status,
            200);
  EXPECT_EQ(json::parse(Row("pt", pt)["actionItemsList"][2].get<std::string>())["Name"], "New");
}

// The answer bytes themselves, for the values whose text form needs care: escapes and control
// characters, non-finite floats, fractions of seconds and of durations, flags, action items.
TEST_F(DevServiceProtocol, AnswerTextIsExactlyTheKnownForm) {
  const std::string awkward =
      "'q\"b\\s/' || chr(10) || chr(9) || chr(13) || chr(1) || chr(31) || chr(127) || 'Z\xC3\xBCrich \xE2\x9C\x93'";
  ASSERT_EQ(
      client
          .Insert("tzm",
                  "(5," + awkward + ",NULL,'',True,'-26:03:04.123456','00:00:00.0000001','2024-03-05 14:07:09.5',1)",
                  false)
          .Status,
      200);
  ASSERT_EQ(client.Insert("tzm", "(6,'x','y',NULL,False,'-00:00:01','7 days 00:00:00.25','infinity',-1)", false).Status,
            200);
  Answer zones = client.Search(" WHERE tzm.rowID >= 5", {"tzm"});
  EXPECT_EQ(zones.Body,
            "[{\"rowID\":5,\"iSOName\":\"q\\\"b\\\\s/\\n\\t\\r\\u0001\\u001f\x7FZ\xC3\xBCrich "
            "\xE2\x9C\x93\",\"abbreviation\":null,\"notes\":\"\",\"dSTActive\":true,\"uTCOffset\":\"-1.02:03:04."
            "1234560\",\"dSTOffset\":\"00:00:00\",\"lastUpdated\":\"2024-03-05T14:07:09.5Z\",\"status\":1},{\"rowID\":"
            "6,\"iSOName\":\"x\",\"abbreviation\":\"y\",\"notes\":null,\"dSTActive\":false,\"uTCOffset\":\"-00:00:01\","
            "\"dSTOffset\":\"7.00:00:00.2500000\",\"lastUpdated\":\"infinity\",\"status\":-1}]");

  std::int64_t pm = InsertSample("pm", 1,
                                 {{"everyoneFlags", {"B'100001'", nullptr}},
                                  {"connectedFlags", {"NULL", nullptr}},
                                  {"roleIDList", {"'{}'", nullptr}},
                                  {"roleFlagsList", {"ARRAY[B'111111',NULL]", nullptr}}});
  EXPECT_EQ(
      client.Search(" WHERE pm.rowID = " + std::to_string(pm), {"pm"}).Body,
      "[{\"rowID\":1,\"everyoneFlags\":[true,false,false,false,false,true],\"connectedFlags\":null,\"involvedFlags\":["
      "true,false,false,true,true,false],\"roleIDList\":[],\"roleFlagsList\":[[true,true,true,true,true,true],null],"
      "\"relationshipIDList\":[8,-2,3],\"relationshipFlagsList\":[[false,false,false,false,false,true],[true,false,"
      "false,false,false,true]],\"orgMRIDList\":[10,-2,3],\"orgFlagsList\":[[false,false,false,false,false,true],[true,"
      "false,false,false,false,true]],\"memberRoleIDList\":[12,-2,3],\"memberRoleFlagsList\":[[false,false,false,false,"
      "false,true],[true,false,false,false,false,true]],\"lastUpdated\":\"2024-03-15T14:07:14Z\",\"status\":115}]");

  std::int64_t pm5 = InsertSample("pm5", 1);
  std::int64_t pd = InsertSample("pd", 2, {{"parentID", {std::to_string(pm5), pm5}}});
  std::int64_t pt = InsertSample(
      "pt", 3,
      {{"parentID", {std::to_string(pd), pd}},
       {"estimatedCosts", {"'NaN'", nullptr}},
       {"loggedCosts", {"'-Infinity'", nullptr}},
       {"avgStarsList", {"ARRAY['NaN'::real,1.5,'Infinity'::real,NULL]", nullptr}},
       {"actionItemsList",
        {"ARRAY['{\"ID\":1,\"Name\":\"a \\\"q\\\" \\\\ \xC3\xBC\",\"Done\":true}'::jsonb,NULL]", nullptr}}});
  EXPECT_EQ(
      client.Search(" WHERE pt.rowID = " + std::to_string(pt), {"pt"}).Body,
      "[{\"rowID\":1,\"parentID\":1,\"num\":-100006,\"name\":\"t7 'quoted' \\\"dq\\\" \\\\ \xC3\xBC "
      "$o1$\",\"description\":\"t8 'quoted' \\\"dq\\\" \\\\ \xC3\xBC "
      "$o1$\",\"isCriticalPath\":true,\"storyID\":9000000010,\"responsibleMRIDList\":[11,-2,3],"
      "\"projectActivityCount\":-100012,\"projectActivityPID\":9000000013,\"targetStartDate\":\"2024-03-15T14:07:14Z\","
      "\"targetDueDate\":\"2024-03-16T14:07:15Z\",\"actualStartDate\":\"2024-03-17T14:07:16Z\",\"dateDelivered\":"
      "\"2024-03-18T14:07:17Z\",\"needsList\":[18,-2,3],\"actionItemsList\":[\"{\\\"ID\\\":1,\\\"Done\\\":true,"
      "\\\"Name\\\":\\\"a \\\\\\\"q\\\\\\\" \\\\\\\\ "
      "\xC3\xBC\\\"}\",null],\"taskRatingsCount\":-100020,\"taskRatingsPID\":9000000021,\"estimatedTime\":\"1.01:22:"
      "30\",\"loggedTime\":\"1.01:23:30\",\"estimatedCosts\":\"NaN\",\"loggedCosts\":\"-Infinity\",\"ratingAreaList\":["
      "26,-2,3],\"ratingAreaCountList\":[27,-2,3],\"avgStarsList\":[\"NaN\",1.5,\"Infinity\",null],\"docList\":[29,-2,"
      "3],\"lastUpdated\":\"2024-03-03T14:07:30Z\",\"permissionsID\":9000000031,\"status\":132}]");
  EXPECT_EQ(client
                .Search(" WHERE pt.rowID = " + std::to_string(pt), {"pt"},
                        json::array({"pt.loggedTime", "pt.name", "pt.avgStarsList"}))
                .Body,
            "[{\"loggedTime\":\"1.01:23:30\",\"name\":\"t7 'quoted' \\\"dq\\\" \\\\ \xC3\xBC "
            "$o1$\",\"avgStarsList\":[\"NaN\",1.5,\"Infinity\",null]}]");
  EXPECT_EQ(client.Count(" WHERE pt.rowID = " + std::to_string(pt), {"pt"}).Body, "1");
  EXPECT_EQ(client.Search(" WHERE pt.rowID < 0", {"pt"}).Body, "[]");
}

TEST_F(DevServiceProtocol, SearchesAndCountsOverSeveralTablesTakeFirstTableRowsOnce) {
  std::int64_t first = InsertSample("pm5", 1);
  std::int64_t second = InsertSample("pm5", 2);
  InsertSample("pm5", 3);
  for (std::int64_t parent : {first, first, second})
    InsertSample("pd", 4, {{"parentID", {std::to_string(parent), parent}}});

  const std::string joined = " WHERE pd.parentID = pm5.rowID";
  EXPECT_EQ(client.Count(joined, {"pm5", "pd"}).Json(), 2);
  EXPECT_EQ(client.Count(joined, {"pd", "pm5"}).Json(), 3);
  EXPECT_EQ(client.Count("", {"pm5"}).Json(), 3);
  json rows = client.Search(joined, {"pm5", "pd"}).Json();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["rowID"], first);
  EXPECT_EQ(rows[1]["rowID"], second);
  EXPECT_EQ(rows[0].size(), Table("pm5").Columns.size());

  // A column search keys each value by its bare column name and keeps every joined row.
  json columns = client
                     .Search(joined + " AND pm5.rowID = " + std::to_string(first), {"pd", "pm5"},
                             json::array({"pd.parentID", "pm5.memberRoleID"}))
                     .Json();
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0], (json{{"parentID", first}, {"memberRoleID", 9000000000LL + 2 + 1}}));
}

TEST_F(DevServiceProtocol, EmailIsRecordedNotSent) {
  json email = json::parse(R"({"type":6,"toAddresses":["a@example.org"],"ccAddresses":[],"data":{"ToName":"Ann"}})");
  Answer answer = client.Post("/sendemail", email);
  EXPECT_EQ(answer.Status, 200) << answer.Body;
  EXPECT_EQ(client.Get("/test/emails").Json(), json::array({email}));
  EXPECT_EQ(client.Post("/sendemail", json{{"type", "six"}, {"toAddresses", json::array()}}).Status, 400);
  EXPECT_EQ(client.Post("/sendemail", json{{"type", 1}, {"toAddresses", "a@example.org"}}).Status, 400);

  ASSERT_EQ(client.Post("/test/reset", std::string()).Status, 200);
  EXPECT_EQ(client.Get("/test/emails").Json(), json::array());
}

TEST_F(DevServiceProtocol, ResetEmptiesTablesRestartsKeysAndReloadsLookupRows) {
  InsertSample("fm", 1);
  InsertSample("fm", 2);
  ASSERT_EQ(client.Patch("/database/sm4/1", json{{"name", Text("Changed")}}).Status, 200);
  Testing::DevServiceEnvironment::Instance().Reset();
  EXPECT_EQ(Count("fm"), 0);
  EXPECT_EQ(InsertSample("fm", 3), 1);
  EXPECT_EQ(Count("sm4"), 17);
  EXPECT_EQ(Row("sm4", 1)["name"], "Active");
  EXPECT_EQ(Row("sm4", -60)["name"], "Canceled");
}

}  // namespace
}  // namespace DevService::Tests

namespace DevService::Tests {
namespace {

TEST(DevServiceLimits, StatementTimeOutEndsASlowSearchAndTheLogHoldsOnlyPathAndStatus) {
  auto& env = Testing::DevServiceEnvironment::Instance();
  std::vector<std::string> log;
  std::mutex logMutex;
  DevServerOptions options;
  options.ConnInfo = env.ServiceConnInfo();
  options.StatementTimeoutMs = 100;
  options.Log = [&](std::string_view line) {
    std::lock_guard lock(logMutex);
    log.emplace_back(line);
  };
  DevServer server(Schema::Load(Testing::DevServiceEnvironment::DefaultSchemaPath()), options);
  httplib::Client client("127.0.0.1", server.Start());

  auto started = std::chrono::steady_clock::now();
  auto res =
      client.Post("/search", R"({"whereQuery":" WHERE pg_sleep(3) IS NOT NULL","tables":["sm4"],"columns":null})",
                  "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  EXPECT_NE(res->body.find("57014"), std::string::npos) << res->body;  // query_canceled
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  server.Stop();
  std::lock_guard lock(logMutex);
  EXPECT_EQ(log, std::vector<std::string>{"/search 500"});
}

}  // namespace
}  // namespace DevService::Tests
