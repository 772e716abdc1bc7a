#pragma once
// The analytics client a run of the game uses: the desktop client with its store in the data
// directory, installed as the analytics SDK and as the studio's channel for as long as the session
// lives.
#include <chrono>
#include <memory>
#include <string>

#include "sdk/analytics/sandbox/local_client.h"

namespace engine {
class Console;
}

namespace app {

struct AnalyticsOptions {
  /// Folder of analytics.db; empty: events are counted, not kept.
  std::string dataDir;
  /// What the SDK's dependency check reports: a status name or number (default: available).
  std::string dependencyStatus;
  /// ClickHouse's HTTP address; empty: no upload.
  std::string endpoint;
  /// The device clock's shift, added to the time of every row.
  std::chrono::milliseconds clockOffset{0};
  /// How long (real time) the SDK's dependency check takes. Autoplay runs frames far faster than
  /// real time: there a check answers at once, or its answer would come after the scene that asked
  /// is gone (and collection would never start).
  std::chrono::milliseconds checkDelay{10};
};

/// How long the last upload at exit may wait for its answer. An upload still running then is
/// cancelled, which libcurl notices within about half a second more, so a run ends at most about
/// 1.5 s later than it would without an upload.
inline constexpr std::chrono::milliseconds kExitUploadLimit{1000};

/// Installs the client; destroying the session commits what is queued, makes one attempt (at most
/// kExitUploadLimit, cut short by another quit request) to upload what is pending, and puts back
/// the client installed before. Warnings go to `console`, which must outlive the session.
class AnalyticsSession {
 public:
  AnalyticsSession(const AnalyticsOptions& options, engine::Console& console);
  ~AnalyticsSession();
  AnalyticsSession(const AnalyticsSession&) = delete;
  AnalyticsSession& operator=(const AnalyticsSession&) = delete;

  sdk::analytics::sandbox::LocalClient& client() { return *client_; }

 private:
  std::shared_ptr<sdk::analytics::sandbox::LocalClient> client_;
  std::shared_ptr<sdk::analytics::Analytics> previous_;
  std::shared_ptr<sdk::analytics::StudioChannel> previousStudio_;
};

/// When no analytics client is installed: one that keeps nothing and reports the SDK available,
/// so tools and tests that load the game's scenes run as on a device with the SDK.
void installQuietAnalytics();

}  // namespace app
