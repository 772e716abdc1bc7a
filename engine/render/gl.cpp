/*
 * Defines the GL function pointers as null and fills them by symbol name, both from the one list
 * in the header.
 */
#include "engine/render/gl.h"

namespace engine::render::gl {

#define VEXLOT_GL_DEFINE(name, symbol, ret, params) ret(*name) params = nullptr;
VEXLOT_GL_FUNCTIONS(VEXLOT_GL_DEFINE)
#undef VEXLOT_GL_DEFINE

const char* loadGl(void* (*lookup)(const char*)) {
// Returns from loadGl at the first missing symbol, leaving later pointers unfilled.
#define VEXLOT_GL_LOAD(name, symbol, ret, params)                \
  name = reinterpret_cast<ret(*) params>(lookup(symbol));        \
  if (!name) return symbol;
  VEXLOT_GL_FUNCTIONS(VEXLOT_GL_LOAD)
#undef VEXLOT_GL_LOAD
  return nullptr;
}

}  // namespace engine::render::gl
