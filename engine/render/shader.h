#pragma once
// A linked GLSL program (written as GLSL 3.30 core) with cached uniform locations.
#include <map>
#include <stdexcept>
#include <string>

#include "engine/math.h"
#include "engine/render/gl.h"

namespace engine::render {

/// A failure of the graphics set-up (no context, a shader that does not compile, ...).
class RenderError : public std::runtime_error {
 public:
  explicit RenderError(const std::string& what) : std::runtime_error(what) {}
};

/// The first lines of every shader in the current context's dialect, in place of the sources'
/// "#version 330 core"; from the window backend (window.cpp, window_web.cpp).
const char* shaderPreamble();

class ShaderProgram {
 public:
  /// Compiles and links; throws RenderError with the driver's log naming `label`.
  ShaderProgram(const std::string& label, const char* vertexSource, const char* fragmentSource);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void use() const { gl::useProgram(program_); }
  /// Location of a uniform, -1 (ignored by GL) when the program has none of that name.
  gl::GLint uniform(const char* name);
  void set(const char* name, int v) { gl::uniform1i(uniform(name), v); }
  void set(const char* name, float v) { gl::uniform1f(uniform(name), v); }
  void set(const char* name, Vec2 v) { gl::uniform2f(uniform(name), v.x, v.y); }
  void set(const char* name, Vec3 v) { gl::uniform3f(uniform(name), v.x, v.y, v.z); }
  void set(const char* name, Vec4 v) { gl::uniform4f(uniform(name), v.x, v.y, v.z, v.w); }
  void set(const char* name, const Mat4& m) { gl::uniformMatrix4fv(uniform(name), 1, gl::kFalse, &m[0][0]); }

 private:
  gl::GLuint program_ = 0;
  std::map<std::string, gl::GLint, std::less<>> uniforms_;
};

}  // namespace engine::render
