/*
 * Gives each analytics test a temporary folder, clients that keep their store in it, and a way to
 * read the stored rows back. The constructor makes the folder and the destructor removes it with
 * all it holds. options() points a client at that folder and at the fixture's console, where
 * warnings() looks, so a client must not outlive the fixture.
 */
#include "client_fixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace analyticstest {

std::vector<Row> readStore(const std::string& path) {
  // A client makes its store on its writer thread, so just after the client is made there may be
  // no file yet: no rows.
  if (!std::filesystem::exists(path)) return {};
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it has to be closed.
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open " + path);
  }
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT run_id, seq, name, uploaded FROM events ORDER BY run_id, seq", -1, &stmt, nullptr);
  std::vector<Row> rows;
  // stmt stays null when the query cannot be prepared, for instance before the events table
  // exists; the result is then no rows.
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
    rows.push_back(Row{reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), sqlite3_column_int64(stmt, 1),
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)), sqlite3_column_int(stmt, 3) != 0});
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return rows;
}

std::vector<std::string> namesOf(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const Row& r : rows) out.push_back(r.name);
  return out;
}

ClientTest::ClientTest() {
  console.setStdout(false);
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/vexlot-analytics-client-XXXXXX";
  dir = mkdtemp(tmpl);
}

ClientTest::~ClientTest() { std::filesystem::remove_all(dir); }

sdk::analytics::sandbox::ClientOptions ClientTest::options() const {
  sdk::analytics::sandbox::ClientOptions o;
  o.storePath = storePath();
  o.console = const_cast<engine::Console*>(&console);
  return o;
}

std::unique_ptr<sdk::analytics::sandbox::LocalClient> ClientTest::client(sdk::analytics::sandbox::ClientOptions o) {
  auto c = std::make_unique<sdk::analytics::sandbox::LocalClient>(std::move(o));
  c->setAnalyticsCollectionEnabled(true);
  return c;
}

std::vector<std::string> ClientTest::warnings() const {
  std::vector<std::string> out;
  for (const engine::LogLine& l : console.lines())
    if (l.level == engine::LogLevel::Warning) out.push_back(l.text);
  return out;
}

}  // namespace analyticstest
