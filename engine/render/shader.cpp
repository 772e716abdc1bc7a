/*
 * Builds GLSL programs and finds their uniforms. Each source first has its version line swapped
 * for the context's dialect, then both stages are compiled and linked; a failure at any stage
 * frees the GL objects made so far and throws with the driver's log.
 */
#include "engine/render/shader.h"

#include <string_view>
#include <vector>

namespace engine::render {

namespace {

// Must match the start of a source exactly, line break included; any other source is compiled
// unchanged.
constexpr std::string_view kDesktopVersion = "#version 330 core\n";

/// The source in the context's dialect: shaders are written for GLSL 3.30 core, whose first line
/// the window backend replaces where its context speaks another (GLSL ES 3.00 in a browser).
std::string inDialect(const char* source) {
  std::string_view s(source);
  if (!s.starts_with(kDesktopVersion)) return std::string(s);
  return std::string(shaderPreamble()) + std::string(s.substr(kDesktopVersion.size()));
}

// The caller owns the returned shader; a failed one is deleted here before the throw.
gl::GLuint compile(const std::string& label, gl::GLenum stage, const char* source) {
  gl::GLuint s = gl::createShader(stage);
  std::string text = inDialect(source);
  const char* code = text.c_str();
  gl::shaderSource(s, 1, &code, nullptr);
  gl::compileShader(s);
  gl::GLint ok = 0;
  gl::getShaderiv(s, gl::kCompileStatus, &ok);
  if (!ok) {
    gl::GLint length = 0;
    gl::getShaderiv(s, gl::kInfoLogLength, &length);
    // At least one zeroed byte, so the text is terminated even when the driver reports no log.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
    gl::getShaderInfoLog(s, static_cast<gl::GLsizei>(log.size()), nullptr, log.data());
    gl::deleteShader(s);
    throw RenderError(label + (stage == gl::kVertexShader ? " vertex" : " fragment") + " shader: " + log.data());
  }
  return s;
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& label, const char* vertexSource, const char* fragmentSource) {
  gl::GLuint vs = compile(label, gl::kVertexShader, vertexSource);
  gl::GLuint fs = 0;
  try {
    fs = compile(label, gl::kFragmentShader, fragmentSource);
  } catch (...) {
    gl::deleteShader(vs);
    throw;
  }
  program_ = gl::createProgram();
  gl::attachShader(program_, vs);
  gl::attachShader(program_, fs);
  gl::linkProgram(program_);
  // Attached shaders live on until the program goes, so they can be released right after linking.
  gl::deleteShader(vs);
  gl::deleteShader(fs);
  gl::GLint ok = 0;
  gl::getProgramiv(program_, gl::kLinkStatus, &ok);
  if (!ok) {
    gl::GLint length = 0;
    gl::getProgramiv(program_, gl::kInfoLogLength, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
    gl::getProgramInfoLog(program_, static_cast<gl::GLsizei>(log.size()), nullptr, log.data());
    // The destructor does not run when a constructor throws, so the program is freed here.
    gl::deleteProgram(program_);
    throw RenderError(label + " program: " + log.data());
  }
}

ShaderProgram::~ShaderProgram() {
  if (program_) gl::deleteProgram(program_);
}

// Caches a missing name's -1 too, so each name asks the driver once.
gl::GLint ShaderProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  gl::GLint loc = gl::getUniformLocation(program_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace engine::render
