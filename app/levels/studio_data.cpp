/*
 * Loads rows from a SQLite file or a ClickHouse server into the same structures, so the code that
 * uses them need not know the source. Each query goes through a helper that calls back once per
 * row, and the callback picks columns by position; the column order of a query and the indices in
 * its callback must therefore change together. Failures found here are thrown as
 * std::runtime_error, so a caller gets complete data or none. Two further functions count rows per
 * install in each place, in one form that can be compared.
 */
#include "app/levels/studio_data.h"

#include <sqlite3.h>

#include <charconv>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "app/levels/clickhouse_query.h"

namespace levels {

namespace {

// A read-only connection to a player's store that never follows a link or creates a file.
class ReadStore {
 public:
  explicit ReadStore(const std::string& path) : path_(path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    // SQLite leaves the handle null when it cannot allocate one, and then only the result code can
    // supply a message.
    if (rc != SQLITE_OK) fail(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Stops views and other parts of the file's own schema from calling SQL functions not marked
    // as harmless.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Waits up to five seconds for a lock held by a writer instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
  }
  ~ReadStore() { sqlite3_close_v2(db_); }
  // A copy would close the same handle a second time.
  ReadStore(const ReadStore&) = delete;
  ReadStore& operator=(const ReadStore&) = delete;

  // Runs `sql`, calling `row` for each result row.
  void each(const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db_));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    // The statement is released before the result is judged, so a failed step does not leave it
    // open. rc still holds the last step's result: anything but SQLITE_DONE means the rows ended
    // early.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) fail(sqlite3_errmsg(db_));
  }

 private:
  [[noreturn]] void fail(const std::string& why) { throw std::runtime_error("cannot read " + path_ + ": " + why); }
  std::string path_;
  sqlite3* db_ = nullptr;
};

std::string text(sqlite3_stmt* s, int col) {
  // SQL NULL comes back as a null pointer and becomes an empty string. The text is fetched before
  // its length because fetching may convert the value and change its size.
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// Rows of a store without the install tables (from before installs) belong to no install.
constexpr const char* kEventsSql =
    "SELECT coalesce(r.install_id, ''), e.run_id, e.seq, e.name, e.time FROM events e LEFT JOIN runs r ON r.run_id = e.run_id";
// The studio's rows keep their fields as one JSON object.
constexpr const char* kRevenueSql =
    "SELECT coalesce(r.install_id, ''), s.run_id, s.seq, json_extract(s.fields, '$.format'), json_extract(s.fields, '$.value_micros'),"
    " json_extract(s.fields, '$.currency'), json_extract(s.fields, '$.level'), s.time"
    " FROM studio_rows s LEFT JOIN runs r ON r.run_id = s.run_id WHERE s.table_name = 'ad_revenue' AND json_valid(s.fields)";
// The LEFT JOIN keeps rows whose run is not in runs, and coalesce gives those an empty install id.
// Rows with malformed JSON are filtered out, since json_extract would fail the whole query on
// them.
constexpr const char* kHintsSql =
    "SELECT coalesce(r.install_id, ''), json_extract(s.fields, '$.level')"
    " FROM studio_rows s LEFT JOIN runs r ON r.run_id = s.run_id WHERE s.table_name = 'hints' AND json_valid(s.fields)";

int64_t number(const std::string& field) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
  // The whole field must be a number: "12" passes, while an empty field, "12x" or a value beyond
  // 64 bits throws.
  if (ec != std::errc() || end != field.data() + field.size()) throw std::runtime_error("ClickHouse sent '" + field + "' for a number");
  return n;
}

// Each line of a TabSeparated answer, split at its tabs (the fields are ids, names and numbers:
// nothing ClickHouse escapes).
void eachLine(const std::string& body, size_t fields, const std::function<void(const std::vector<std::string>&)>& fn) {
  std::istringstream in(body);
  std::vector<std::string> f;
  for (std::string line; std::getline(in, line);) {
    f.clear();
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) f.push_back(line.substr(from, tab - from));
    // The piece after the last tab is added here, so n tabs give n + 1 fields and empty ones are
    // kept. An empty answer has no lines and calls nothing.
    f.push_back(line.substr(from));
    // Checked before the callback runs, so callbacks can index f without checks of their own.
    if (f.size() != fields) throw std::runtime_error("ClickHouse sent a line of " + std::to_string(f.size()) + " fields");
    fn(f);
  }
}

// 2 to the power of 30; the shift is done in size_t.
constexpr size_t kMaxDataAnswer = size_t{1} << 30;

}  // namespace

StudioData storeData(const std::string& storePath) {
  ReadStore store(storePath);
  StudioData d;
  store.each(kEventsSql, [&](sqlite3_stmt* s) {
    d.events.push_back({text(s, 0), text(s, 1), sqlite3_column_int64(s, 2), text(s, 3), sqlite3_column_int64(s, 4)});
  });
  // A key absent from the JSON arrives as NULL, which SQLite reads as 0 for the numeric columns
  // and text() as an empty string.
  store.each(kRevenueSql, [&](sqlite3_stmt* s) {
    d.revenue.push_back({text(s, 0), text(s, 1), sqlite3_column_int64(s, 2), text(s, 3), sqlite3_column_int64(s, 4), text(s, 5),
                         sqlite3_column_int(s, 6), sqlite3_column_int64(s, 7)});
  });
  store.each(kHintsSql, [&](sqlite3_stmt* s) { d.hints.push_back({text(s, 0), sqlite3_column_int(s, 1)}); });
  return d;
}

StudioData clickHouseData(const std::string& url) {
  StudioData d;
  // Grouping by install, run and seq folds repeated copies of a row into one, and any() takes the
  // other columns from one of the copies.
  eachLine(clickHouseQuery(url,
                           "SELECT install_id, run_id, seq, any(name), any(time) FROM vexlot.events"
                           " GROUP BY install_id, run_id, seq FORMAT TabSeparated",
                           kMaxDataAnswer),
           5, [&](const std::vector<std::string>& f) { d.events.push_back({f[0], f[1], number(f[2]), f[3], number(f[4])}); });
  eachLine(clickHouseQuery(url,
                           "SELECT install_id, run_id, seq, any(format), any(value_micros), any(currency), any(level), any(time)"
                           " FROM vexlot.ad_revenue GROUP BY install_id, run_id, seq FORMAT TabSeparated",
                           kMaxDataAnswer),
           8, [&](const std::vector<std::string>& f) {
             d.revenue.push_back({f[0], f[1], number(f[2]), f[3], number(f[4]), f[5], static_cast<int>(number(f[6])), number(f[7])});
           });
  // Run and seq are grouped on though not selected, so two hints in the same run stay two lines.
  eachLine(clickHouseQuery(url, "SELECT install_id, any(level) FROM vexlot.hints GROUP BY install_id, run_id, seq FORMAT TabSeparated",
                           kMaxDataAnswer),
           2, [&](const std::vector<std::string>& f) { d.hints.push_back({f[0], static_cast<int>(number(f[1]))}); });
  return d;
}

std::map<std::string, InstallCounts> storeInstallCounts(const std::string& storePath) {
  ReadStore store(storePath);
  std::map<std::string, InstallCounts> out;
  // GROUP BY 1 means the first result column, so all rows without an install gather under the
  // empty id.
  store.each("SELECT coalesce(r.install_id, ''), count(*) FROM events e LEFT JOIN runs r ON r.run_id = e.run_id GROUP BY 1",
             [&](sqlite3_stmt* s) { out[text(s, 0)].events += sqlite3_column_int64(s, 1); });
  store.each("SELECT coalesce(r.install_id, ''), count(*) FROM studio_rows s LEFT JOIN runs r ON r.run_id = s.run_id GROUP BY 1",
             [&](sqlite3_stmt* s) { out[text(s, 0)].studio += sqlite3_column_int64(s, 1); });
  return out;
}

std::map<std::string, InstallCounts> clickHouseInstallCounts(const std::string& url) {
  std::map<std::string, InstallCounts> out;
  // Counts distinct pairs of run and seq, so repeated copies count once, as in clickHouseData.
  eachLine(clickHouseQuery(url, "SELECT install_id, uniqExact(run_id, seq) FROM vexlot.events GROUP BY install_id FORMAT TabSeparated",
                           kMaxDataAnswer),
           2, [&](const std::vector<std::string>& f) { out[f[0]].events += number(f[1]); });
  // Both tables add to the same figure: 3 revenue rows and 2 hints make studio 5. An install found
  // in just one table still gets an entry.
  for (const char* table : {"vexlot.ad_revenue", "vexlot.hints"})
    eachLine(clickHouseQuery(url, std::string("SELECT install_id, uniqExact(run_id, seq) FROM ") + table + " GROUP BY install_id FORMAT TabSeparated",
                             kMaxDataAnswer),
             2, [&](const std::vector<std::string>& f) { out[f[0]].studio += number(f[1]); });
  return out;
}

}  // namespace levels
