/*
 * Holds the one call log that every Recorder writes to, and registers Recorder with its members by
 * name.
 */
#include "recorder.h"

namespace enginetest {

CallLog& callLog() {
  static CallLog log;
  return log;
}

void registerTestTypes() {
  engine::TypeRegistry::instance()
      .add<Recorder>("Recorder")
      .field("label", &Recorder::label)
      .method("Ping", &Recorder::Ping)
      .method("PingInt", &Recorder::PingInt);
}

}  // namespace enginetest
