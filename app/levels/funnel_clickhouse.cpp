// The funnel's ClickHouse query, through libcurl (the desktop tool's; a page has no funnel).
#include <curl/curl.h>

#include <charconv>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "app/levels/funnel.h"

namespace levels {

namespace {

// The answer body, capped: a funnel is a few hundred short lines.
constexpr size_t kMaxAnswer = 1 << 20;
constexpr long kQueryTimeoutMs = 60000;

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  if (body->size() + size * count > kMaxAnswer) return 0;
  body->append(data, size * count);
  return size * count;
}

}  // namespace

FunnelCounts clickHouseCounts(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) throw std::runtime_error("--clickhouse: not an http or https address");
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("cannot start a transfer");
  const std::string query = funnelQuery();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, query.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kQueryTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) throw std::runtime_error(std::string("ClickHouse query failed: ") + curl_easy_strerror(rc));
  if (status != 200) throw std::runtime_error("ClickHouse answered " + std::to_string(status) + ": " + body.substr(0, 200));
  // Lines of "event" or "hints", the name or the level index, and the count, tab-separated.
  FunnelCounts counts;
  std::istringstream in(body);
  auto number = [](std::string_view text, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  };
  for (std::string line; std::getline(in, line);) {
    size_t first = line.find('\t');
    size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    const std::string kind = line.substr(0, first), key = line.substr(first + 1, second - first - 1);
    int64_t n = 0, level = 0;
    if (!number(std::string_view(line).substr(second + 1), n)) continue;
    if (kind == "event")
      counts.events[key] += n;
    else if (kind == "hints" && number(key, level))
      counts.hints[level] += n;
  }
  return counts;
}

}  // namespace levels
