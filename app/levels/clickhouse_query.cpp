// Through libcurl (the desktop tools'; a page has none).
#include "app/levels/clickhouse_query.h"

#include <curl/curl.h>

#include <stdexcept>

#include "engine/web_address.h"

namespace levels {

namespace {

constexpr long kQueryTimeoutMs = 120000;

struct Answer {
  std::string body;
  size_t max = 0;
  bool tooLong = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* a = static_cast<Answer*>(user);
  if (a->body.size() + size * count > a->max) {
    a->tooLong = true;
    return 0;
  }
  a->body.append(data, size * count);
  return size * count;
}

}  // namespace

std::string clickHouseQuery(const std::string& url, const std::string& sql, size_t maxAnswer) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) throw std::runtime_error("--clickhouse: not an http or https address");
  // The studio's tools talk to servers on this machine only.
  if (!engine::hostIsLoopback(url)) throw std::runtime_error("--clickhouse: only a loopback address (127.0.0.1, localhost, [::1]) is reachable");
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("cannot start a transfer");
  Answer answer;
  answer.max = maxAnswer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sql.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kQueryTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (answer.tooLong) throw std::runtime_error("ClickHouse's answer is longer than " + std::to_string(maxAnswer) + " bytes");
  if (rc != CURLE_OK) throw std::runtime_error(std::string("ClickHouse query failed: ") + curl_easy_strerror(rc));
  if (status != 200) throw std::runtime_error("ClickHouse answered " + std::to_string(status) + ": " + answer.body.substr(0, 200));
  return answer.body;
}

}  // namespace levels
