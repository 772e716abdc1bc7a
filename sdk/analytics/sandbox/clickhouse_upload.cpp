/*
 * Turns stored events and studio rows into the address and body of a ClickHouse insert. The SQL
 * statement travels percent-encoded in the address's query, and the rows follow in the body as one
 * JSON object per line. Events have a fixed column list, while a studio row brings its own fields
 * as stored JSON text, which is parsed and checked again before it is sent.
 */
#include "sdk/analytics/sandbox/clickhouse_upload.h"

#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/web_address.h"
#include "sdk/analytics/studio.h"

namespace sdk::analytics::sandbox {

namespace {

// These seven columns are the keys of an event's row: four set in jsonEachRow and three in
// addOrigin. A column added here needs its key there.
constexpr const char* kInsert =
    "INSERT INTO vexlot.events (run_id, seq, name, time, install_id, app_version, platform) FORMAT JSONEachRow";

// Every row carries the install it came from, with the game's version and platform.
void addOrigin(nlohmann::json& row, const RowOrigin& origin) {
  row["install_id"] = origin.installId;
  row["app_version"] = origin.appVersion;
  row["platform"] = origin.platform;
}

}  // namespace

bool isUploadEndpoint(const std::string& endpoint) { return engine::isHttpAddress(endpoint); }

std::string urlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: std::isalnum is undefined for negative values, and the shift below
  // needs 0 to 255. A space, 0x20, picks digits 2 and 0 and becomes "%20".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

namespace {

// The endpoint with the insert statement `sql` as its query.
std::string withQuery(const std::string& endpoint, const std::string& sql) {
  std::string base = endpoint;
  char sep = '?';
  // An endpoint with a query gets "&query=", and a bare host gets "/?query=". The search for a
  // path starts after "://", so the scheme's own slashes do not count as one.
  if (base.find('?') != std::string::npos) {
    sep = '&';
  } else if (base.find('/', base.find("://") + 3) == std::string::npos) {
    base += '/';
  }
  return base + sep + "query=" + urlEncode(sql);
}

}  // namespace

std::string insertUrl(const std::string& endpoint) { return withQuery(endpoint, kInsert); }

std::string studioInsertUrl(const std::string& endpoint, const std::string& table) {
  // The name goes into the SQL as plain text with no quoting, so anything but a studio name must
  // stop here. nextUpload() makes the same check first and does not run into the exception.
  if (!isStudioName(table)) throw std::invalid_argument("not a studio table name");
  return withQuery(endpoint, "INSERT INTO vexlot." + table + " FORMAT JSONEachRow");
}

std::string jsonEachRow(const std::vector<StoredEvent>& events) {
  std::string body;
  // Only a starting size; the string still grows when rows are longer.
  body.reserve(events.size() * 180);
  for (const StoredEvent& e : events) {
    nlohmann::json row = {{"run_id", e.runId}, {"seq", e.seq}, {"name", e.name}, {"time", e.timeMs}};
    addOrigin(row, e.origin);
    // Replacing what is not UTF-8 keeps one bad row in a tampered store from stopping every upload.
    body += row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    body += '\n';
  }
  return body;
}

std::string jsonEachRow(const std::vector<StoredStudioRow>& rows, size_t& skipped) {
  std::string body;
  skipped = 0;
  for (const StoredStudioRow& r : rows) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object,
    // so the row is skipped and the rest of the batch goes on.
    nlohmann::json row = nlohmann::json::parse(r.fields, nullptr, false);
    // The store is a file on the device: only an object of studio names becomes a row.
    bool fit = row.is_object();
    // Stops at the first unfit field. Integers and strings pass; 1.5, true, null and nested values
    // reject the whole row.
    for (auto it = row.begin(); fit && it != row.end(); ++it) fit = isStudioName(it.key()) && (it->is_number_integer() || it->is_string());
    if (!fit) {
      ++skipped;
      continue;
    }
    // Set after the stored fields are parsed, so a stored field called "seq" or "install_id" is
    // overwritten by the row's real value.
    row["run_id"] = r.runId;
    row["seq"] = r.seq;
    row["time"] = r.timeMs;
    addOrigin(row, r.origin);
    body += row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    body += '\n';
  }
  return body;
}

std::string endpointForLog(const std::string& endpoint) {
  size_t scheme = endpoint.find("://");
  if (scheme == std::string::npos) return "(invalid address)";
  size_t hostStart = scheme + 3;
  size_t hostEnd = endpoint.find_first_of("/?#", hostStart);
  std::string authority = endpoint.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  // "user:pw@host:8123" is cut to "host:8123". Searching for the last '@' also drops a password
  // that contains one.
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  return endpoint.substr(0, hostStart) + authority;
}

}  // namespace sdk::analytics::sandbox
