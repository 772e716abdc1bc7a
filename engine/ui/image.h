#pragma once
// A filled rectangle, optionally textured with a project-made sprite and with rounded corners.
// Panels are Images on objects that are switched on and off.
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  /// Editor field "sprite": name of a project-made image; empty draws a plain colour fill.
  std::string sprite;
  /// Editor field "cornerRadius": corner rounding in canvas units; 0 for square corners.
  float cornerRadius = 0;
};

}  // namespace engine
