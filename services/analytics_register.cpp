/*
 * Passes one registry to both handlers' own register functions, FirebaseHandler's first.
 */
#include "services/analytics_register.h"

#include "services/firebase_event_handler.h"
#include "services/firebase_handler.h"

void registerAnalyticsTypes(engine::TypeRegistry& registry) {
  registerFirebaseHandler(registry);
  registerFirebaseEventHandler(registry);
}
