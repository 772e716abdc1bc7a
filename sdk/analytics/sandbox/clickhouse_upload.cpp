#include "sdk/analytics/sandbox/clickhouse_upload.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace sdk::analytics::sandbox {

namespace {

constexpr const char* kInsertEvents =
    "INSERT INTO vexlot.events (run_id, seq, name, time, install_id, app_version, platform) FORMAT JSONEachRow";
constexpr const char* kInsertRevenue =
    "INSERT INTO vexlot.ad_revenue (run_id, seq, format, value_micros, currency, level, time, install_id, app_version, platform)"
    " FORMAT JSONEachRow";

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

bool isUploadEndpoint(const std::string& endpoint) {
  if (!startsWith(endpoint, "http://") && !startsWith(endpoint, "https://")) return false;
  for (unsigned char c : endpoint)
    if (c <= 0x20 || c == 0x7f) return false;
  return endpoint.find("://") + 3 < endpoint.size();
}

std::string urlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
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

std::string insertUrl(const std::string& endpoint, UploadTable table) {
  std::string base = endpoint;
  char sep = '?';
  if (base.find('?') != std::string::npos) {
    sep = '&';
  } else if (base.find('/', base.find("://") + 3) == std::string::npos) {
    base += '/';
  }
  return base + sep + "query=" + urlEncode(table == UploadTable::Events ? kInsertEvents : kInsertRevenue);
}

namespace {

void addOrigin(nlohmann::json& row, const RowOrigin& origin) {
  row["install_id"] = origin.installId;
  row["app_version"] = origin.appVersion;
  row["platform"] = origin.platform;
}

// Replacing what is not UTF-8 keeps one bad row in a tampered store from stopping every upload.
void appendLine(std::string& body, const nlohmann::json& row) {
  body += row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  body += '\n';
}

}  // namespace

std::string jsonEachRow(const std::vector<StoredEvent>& events) {
  std::string body;
  body.reserve(events.size() * 180);
  for (const StoredEvent& e : events) {
    nlohmann::json row = {{"run_id", e.runId}, {"seq", e.seq}, {"name", e.name}, {"time", e.timeMs}};
    addOrigin(row, e.origin);
    appendLine(body, row);
  }
  return body;
}

std::string jsonEachRow(const std::vector<StoredRevenue>& revenue) {
  std::string body;
  body.reserve(revenue.size() * 220);
  for (const StoredRevenue& r : revenue) {
    nlohmann::json row = {{"run_id", r.runId},       {"seq", r.seq},           {"format", r.format}, {"value_micros", r.valueMicros},
                          {"currency", r.currency}, {"level", r.level},       {"time", r.timeMs}};
    addOrigin(row, r.origin);
    appendLine(body, row);
  }
  return body;
}

std::string endpointForLog(const std::string& endpoint) {
  size_t scheme = endpoint.find("://");
  if (scheme == std::string::npos) return "(invalid address)";
  size_t hostStart = scheme + 3;
  size_t hostEnd = endpoint.find_first_of("/?#", hostStart);
  std::string authority = endpoint.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  return endpoint.substr(0, hostStart) + authority;
}

}  // namespace sdk::analytics::sandbox
