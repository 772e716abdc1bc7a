#include "app/lib/store_notice.h"

#include "engine/prefs.h"

namespace app {

std::string unsavedProgressNotice(engine::Runtime& rt) {
  engine::Prefs& prefs = rt.prefs();
  if (prefs.writable()) return "";
  return "Progress is not being saved: " + prefs.unwritableReason() + " (" + prefs.path() + ")";
}

}  // namespace app
