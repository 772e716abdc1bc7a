/*
 * Declares a hand-written slice of OpenGL: type aliases, constants and a macro list from which the
 * function pointers are generated. The list takes another macro as X and hands it the pointer
 * name, exported symbol, return type and parameters of each entry. Here it expands to extern
 * declarations, in gl.cpp to definitions and to lookups, so adding a function takes one new entry.
 * The pointers are globals shared by the whole program and stay null until loadGl fills them, so a
 * GL call made earlier would go through a null pointer.
 */
#pragma once
// The OpenGL 3.3 core functions the renderer uses, loaded through SDL at run time.
//
// No system GL header is included anywhere: the types and constants below are the few we need.
// Call loadGl() once a context is current; every function pointer is valid afterwards.
#include <cstddef>
#include <cstdint>

namespace engine::render::gl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// Typed GLenum, though parameters such as depthMask's are GLboolean; 0 and 1 convert without loss.
inline constexpr GLenum kFalse = 0, kTrue = 1;
// getError hands back one recorded error per call, so emptying the record means calling it until
// this value comes.
inline constexpr GLenum kNoError = 0;
// Arguments for getString, whose result belongs to the driver and must not be freed.
inline constexpr GLenum kVendor = 0x1F00, kRenderer = 0x1F01, kVersion = 0x1F02;
// Bits to be joined with |: all three together make 0x4500. FrameTarget passes the colour bit
// alone, so its blits leave depth and stencil untouched.
inline constexpr GLbitfield kColorBufferBit = 0x4000, kDepthBufferBit = 0x0100, kStencilBufferBit = 0x0400;
// Switches for enable and disable. They belong to the context and stay as set from one draw to the
// next, so code that depends on one has to set it.
inline constexpr GLenum kDepthTest = 0x0B71, kBlend = 0x0BE2, kCullFace = 0x0B44, kScissorTest = 0x0C11;
// The values given to polygonOffset have no effect on filled triangles until kPolygonOffsetFill is
// enabled.
inline constexpr GLenum kMultisample = 0x809D, kPolygonOffsetFill = 0x8037;
// cullFace takes a side, frontFace a winding. A projection that mirrors the image reverses the
// winding, and with it which triangles are culled.
inline constexpr GLenum kBack = 0x0405, kFront = 0x0404, kCw = 0x0900, kCcw = 0x0901;
// They differ at equal depth: kLequal lets a second pass over the same geometry through, kLess
// rejects it.
inline constexpr GLenum kLess = 0x0201, kLequal = 0x0203;
// blendFuncSeparate takes one pair of factors for colour and one for alpha. With a source alpha of
// 0.25, the two alpha factors weigh the source by 0.25 and the destination by 0.75.
inline constexpr GLenum kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303, kOne = 1, kZero = 0;
inline constexpr GLenum kTriangles = 0x0004;
// The type passed to drawElementsInstanced must match the indices in the buffer, and its offset
// counts bytes: with kUnsignedShort, index 6 starts at byte 12.
inline constexpr GLenum kUnsignedByte = 0x1401, kUnsignedShort = 0x1403, kUnsignedInt = 0x1405, kFloat = 0x1406;
// Texture units count up from kTexture0, so activeTexture takes 0x84C2 for unit 2, while the
// sampler uniform is given the plain number 2.
inline constexpr GLenum kTexture2D = 0x0DE1, kTexture0 = 0x84C0;
// The two filters are set separately, and only the minifying one accepts a mipmap mode.
inline constexpr GLenum kTextureMinFilter = 0x2801, kTextureMagFilter = 0x2800;
inline constexpr GLenum kTextureWrapS = 0x2802, kTextureWrapT = 0x2803;
// kLinearMipmapLinear needs a full mipmap chain, for instance from generateMipmap; without one the
// texture is incomplete. FrameTarget's texture has level 0 only and so uses kLinear.
inline constexpr GLenum kLinear = 0x2601, kNearest = 0x2600, kLinearMipmapLinear = 0x2703, kClampToEdge = 0x812F;
// With kCompareRefToTexture set, a depth texture yields the result of a comparison instead of the
// stored depth, and the shader has to read it through a shadow sampler.
inline constexpr GLenum kTextureCompareMode = 0x884C, kCompareRefToTexture = 0x884E, kTextureCompareFunc = 0x884D;
// kR8 and kRgba8 name the storage inside GL, kRed and kRgba the layout of the caller's data.
// texImage2D takes the first kind as a GLint, hence the cast in FrameTarget::bind.
inline constexpr GLenum kRed = 0x1903, kR8 = 0x8229, kRgba = 0x1908, kRgba8 = 0x8058;
// kDepth24Stencil8 holds depth and stencil in one image, which lets FrameTarget attach a single
// renderbuffer for both.
inline constexpr GLenum kDepthComponent = 0x1902, kDepthComponent24 = 0x81A6, kDepth24Stencil8 = 0x88F0;
// Both alignments start at 4. A one-byte-per-texel upload 5 texels wide would then be read as rows
// of 8 bytes, so tightly packed rows need 1.
inline constexpr GLenum kUnpackAlignment = 0x0CF5, kPackAlignment = 0x0D05;
// The element array binding is stored in the bound vertex array object; the array buffer binding
// is not, and is captured by vertexAttribPointer instead.
inline constexpr GLenum kArrayBuffer = 0x8892, kElementArrayBuffer = 0x8893;
// Usage hints for bufferData: they may affect speed, but do not restrict what can be done with the
// buffer.
inline constexpr GLenum kStaticDraw = 0x88E4, kDynamicDraw = 0x88E8, kStreamDraw = 0x88E0;
inline constexpr GLenum kVertexShader = 0x8B31, kFragmentShader = 0x8B30;
// Compile status is asked of a shader, link status of a program. The log length includes the
// terminating null, so it can size the buffer directly.
inline constexpr GLenum kCompileStatus = 0x8B81, kLinkStatus = 0x8B82, kInfoLogLength = 0x8B84;
// Binding kFramebuffer sets the read and draw targets together, which is why FrameTarget can end a
// blit with one bind to 0.
inline constexpr GLenum kFramebuffer = 0x8D40, kReadFramebuffer = 0x8CA8, kDrawFramebuffer = 0x8CA9;
inline constexpr GLenum kRenderbuffer = 0x8D41, kColorAttachment0 = 0x8CE0, kDepthAttachment = 0x8D00;
// Covers the depth and stencil attachment points in one call.
inline constexpr GLenum kDepthStencilAttachment = 0x821A;
// FrameTarget::bind treats every other status as failure and throws.
inline constexpr GLenum kFramebufferComplete = 0x8CD5;
inline constexpr GLenum kMaxSamples = 0x8D57;
// getIntegerv writes these names as GLint, while the bind functions take GLuint.
inline constexpr GLenum kTextureBinding2D = 0x8069, kDrawFramebufferBinding = 0x8CA6;

// X(pointer name, GL symbol, return type, parameter list)
#define VEXLOT_GL_FUNCTIONS(X)                                                                         \
  X(getString, "glGetString", const GLubyte*, (GLenum))                                                \
  X(getError, "glGetError", GLenum, ())                                                                \
  X(getIntegerv, "glGetIntegerv", void, (GLenum, GLint*))                                              \
  X(viewport, "glViewport", void, (GLint, GLint, GLsizei, GLsizei))                                    \
  X(scissor, "glScissor", void, (GLint, GLint, GLsizei, GLsizei))                                      \
  X(clearColor, "glClearColor", void, (GLfloat, GLfloat, GLfloat, GLfloat))                            \
  X(clear, "glClear", void, (GLbitfield))                                                              \
  X(enable, "glEnable", void, (GLenum))                                                                \
  X(disable, "glDisable", void, (GLenum))                                                              \
  X(blendFuncSeparate, "glBlendFuncSeparate", void, (GLenum, GLenum, GLenum, GLenum))                  \
  X(depthFunc, "glDepthFunc", void, (GLenum))                                                          \
  X(depthMask, "glDepthMask", void, (GLboolean))                                                       \
  X(cullFace, "glCullFace", void, (GLenum))                                                            \
  X(frontFace, "glFrontFace", void, (GLenum))                                                          \
  X(polygonOffset, "glPolygonOffset", void, (GLfloat, GLfloat))                                        \
  X(readPixels, "glReadPixels", void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))         \
  X(pixelStorei, "glPixelStorei", void, (GLenum, GLint))                                               \
  X(finish, "glFinish", void, ())                                                                      \
  X(genTextures, "glGenTextures", void, (GLsizei, GLuint*))                                            \
  X(deleteTextures, "glDeleteTextures", void, (GLsizei, const GLuint*))                                \
  X(bindTexture, "glBindTexture", void, (GLenum, GLuint))                                              \
  X(activeTexture, "glActiveTexture", void, (GLenum))                                                  \
  X(texImage2D, "glTexImage2D", void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
  X(texSubImage2D, "glTexSubImage2D", void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
  X(texParameteri, "glTexParameteri", void, (GLenum, GLenum, GLint))                                   \
  X(generateMipmap, "glGenerateMipmap", void, (GLenum))                                                \
  X(genBuffers, "glGenBuffers", void, (GLsizei, GLuint*))                                              \
  X(deleteBuffers, "glDeleteBuffers", void, (GLsizei, const GLuint*))                                  \
  X(bindBuffer, "glBindBuffer", void, (GLenum, GLuint))                                                \
  X(bufferData, "glBufferData", void, (GLenum, GLsizeiptr, const void*, GLenum))                       \
  X(genVertexArrays, "glGenVertexArrays", void, (GLsizei, GLuint*))                                    \
  X(deleteVertexArrays, "glDeleteVertexArrays", void, (GLsizei, const GLuint*))                        \
  X(bindVertexArray, "glBindVertexArray", void, (GLuint))                                              \
  X(enableVertexAttribArray, "glEnableVertexAttribArray", void, (GLuint))                              \
  X(vertexAttribPointer, "glVertexAttribPointer", void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
  X(vertexAttribDivisor, "glVertexAttribDivisor", void, (GLuint, GLuint))                              \
  X(drawArrays, "glDrawArrays", void, (GLenum, GLint, GLsizei))                                        \
  X(drawElementsInstanced, "glDrawElementsInstanced", void, (GLenum, GLsizei, GLenum, const void*, GLsizei)) \
  X(createShader, "glCreateShader", GLuint, (GLenum))                                                  \
  X(shaderSource, "glShaderSource", void, (GLuint, GLsizei, const GLchar* const*, const GLint*))       \
  X(compileShader, "glCompileShader", void, (GLuint))                                                  \
  X(getShaderiv, "glGetShaderiv", void, (GLuint, GLenum, GLint*))                                      \
  X(getShaderInfoLog, "glGetShaderInfoLog", void, (GLuint, GLsizei, GLsizei*, GLchar*))                \
  X(deleteShader, "glDeleteShader", void, (GLuint))                                                    \
  X(createProgram, "glCreateProgram", GLuint, ())                                                      \
  X(attachShader, "glAttachShader", void, (GLuint, GLuint))                                            \
  X(linkProgram, "glLinkProgram", void, (GLuint))                                                      \
  X(getProgramiv, "glGetProgramiv", void, (GLuint, GLenum, GLint*))                                    \
  X(getProgramInfoLog, "glGetProgramInfoLog", void, (GLuint, GLsizei, GLsizei*, GLchar*))              \
  X(deleteProgram, "glDeleteProgram", void, (GLuint))                                                  \
  X(useProgram, "glUseProgram", void, (GLuint))                                                        \
  X(getUniformLocation, "glGetUniformLocation", GLint, (GLuint, const GLchar*))                        \
  X(uniform1i, "glUniform1i", void, (GLint, GLint))                                                    \
  X(uniform1f, "glUniform1f", void, (GLint, GLfloat))                                                  \
  X(uniform2f, "glUniform2f", void, (GLint, GLfloat, GLfloat))                                         \
  X(uniform3f, "glUniform3f", void, (GLint, GLfloat, GLfloat, GLfloat))                                \
  X(uniform4f, "glUniform4f", void, (GLint, GLfloat, GLfloat, GLfloat, GLfloat))                       \
  X(uniformMatrix4fv, "glUniformMatrix4fv", void, (GLint, GLsizei, GLboolean, const GLfloat*))         \
  X(genFramebuffers, "glGenFramebuffers", void, (GLsizei, GLuint*))                                    \
  X(deleteFramebuffers, "glDeleteFramebuffers", void, (GLsizei, const GLuint*))                        \
  X(bindFramebuffer, "glBindFramebuffer", void, (GLenum, GLuint))                                      \
  X(framebufferTexture2D, "glFramebufferTexture2D", void, (GLenum, GLenum, GLenum, GLuint, GLint))     \
  X(framebufferRenderbuffer, "glFramebufferRenderbuffer", void, (GLenum, GLenum, GLenum, GLuint))      \
  X(checkFramebufferStatus, "glCheckFramebufferStatus", GLenum, (GLenum))                              \
  X(genRenderbuffers, "glGenRenderbuffers", void, (GLsizei, GLuint*))                                  \
  X(deleteRenderbuffers, "glDeleteRenderbuffers", void, (GLsizei, const GLuint*))                      \
  X(bindRenderbuffer, "glBindRenderbuffer", void, (GLenum, GLuint))                                    \
  X(renderbufferStorageMultisample, "glRenderbufferStorageMultisample", void, (GLenum, GLsizei, GLenum, GLsizei, GLsizei)) \
  X(blitFramebuffer, "glBlitFramebuffer", void, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum))

// extern leaves the storage to gl.cpp. Both expand the same list, so a pointer's declared and
// defined types cannot drift apart.
#define VEXLOT_GL_DECLARE(name, symbol, ret, params) extern ret(*name) params;
VEXLOT_GL_FUNCTIONS(VEXLOT_GL_DECLARE)
#undef VEXLOT_GL_DECLARE

/// Resolves every function through `lookup` (SDL_GL_GetProcAddress). Returns the name of the first
/// function that could not be found, or null when all were.
const char* loadGl(void* (*lookup)(const char*));

}  // namespace engine::render::gl
