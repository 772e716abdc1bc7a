/*
 * Builds the line of text that describes a consent form error: its kind, its numeric code and its
 * message.
 */
#include "sdk/consent/consent_information.h"

namespace sdk::consent {

std::string describe(const FormError& error) {
  // Stays in place for a code that matches no case below.
  const char* kind = "internal error";
  switch (error.code) {
    case FormError::Code::Internal:
      kind = "internal error";
      break;
    case FormError::Code::Network:
      kind = "network error";
      break;
    case FormError::Code::InvalidOperation:
      kind = "invalid operation";
      break;
    case FormError::Code::Timeout:
      kind = "timeout";
      break;
  }
  return std::string(kind) + " (" + std::to_string(static_cast<int>(error.code)) + "): " + error.message;
}

}  // namespace sdk::consent
