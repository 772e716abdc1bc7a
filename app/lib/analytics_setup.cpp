#include "app/lib/analytics_setup.h"

#include <stdexcept>

#include "engine/console.h"
#include "engine/quit_signal.h"
#include "engine/quit_signal.h"

namespace app {

AnalyticsSession::AnalyticsSession(const AnalyticsOptions& options, engine::Console& console) {
  sdk::analytics::sandbox::ClientOptions o;
  if (!options.dataDir.empty()) o.storePath = options.dataDir + "/analytics.db";
  if (!options.dependencyStatus.empty()) {
    auto status = sdk::analytics::parseDependencyStatus(options.dependencyStatus);
    if (!status) throw std::invalid_argument("unknown analytics dependency status '" + options.dependencyStatus + "'");
    o.dependencyStatus = *status;
  }
  o.uploadEndpoint = options.endpoint;
  o.clockOffset = options.clockOffset;
  o.checkDelay = options.checkDelay;
  o.console = &console;
  client_ = std::make_shared<sdk::analytics::sandbox::LocalClient>(std::move(o));
  previous_ = sdk::analytics::install(client_);
  previousStudio_ = sdk::analytics::installStudio(client_);
}

AnalyticsSession::~AnalyticsSession() {
  sdk::analytics::install(previous_);
  sdk::analytics::installStudio(previousStudio_);
  client_->flushAndWait();
  // The end of the session is what a funnel is for: one short try to send it now rather than at
  // the next launch, which may never come; a second quit request ends the wait.
  const int asked = engine::quitRequests();
  client_->deliverPending(kExitUploadLimit, [asked] { return engine::quitRequests() > asked; });
}

void installQuietAnalytics() {
  if (sdk::analytics::installed()) return;
  auto quiet = std::make_shared<sdk::analytics::sandbox::LocalClient>(sdk::analytics::sandbox::ClientOptions{});
  sdk::analytics::install(quiet);
  sdk::analytics::installStudio(quiet);
}

}  // namespace app
