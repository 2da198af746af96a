// Small owners for GL objects and shader compilation. Everything here needs a current GL 3.3 core
// or GLES 3.0 (WebGL 2) context; on the desktop libepoxy resolves the entry points on first use,
// which is why it works under the offscreen EGL driver where GLEW does not.
#pragma once

#include "platform/render/gl_api.h"

#include <string>
#include <utility>

#include <glm/glm.hpp>

namespace plat::render {

// A linked program. Uniform locations are looked up by name on every call; the renderer sets a
// few dozen uniforms a frame, so a cache would only add state to get wrong.
class Program {
 public:
  Program() = default;
  // The sources carry no #version line: the context's own preamble is put in front of them
  // (ShaderPreamble), so one text serves GLSL 3.30 core and GLSL ES 3.00.
  // Throws std::runtime_error with the driver's log when a stage fails to compile or link; our
  // shaders are fixed strings, so that is a bug of ours, not bad input.
  Program(const char* name, const std::string& vertex, const std::string& fragment);
  ~Program();
  Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  Program& operator=(Program&& o) noexcept {
    std::swap(id_, o.id_);
    return *this;
  }

  GLuint Id() const { return id_; }
  void Use() const { glUseProgram(id_); }
  GLint Loc(const char* uniform) const { return glGetUniformLocation(id_, uniform); }
  void Set(const char* u, int v) const { glUniform1i(Loc(u), v); }
  void Set(const char* u, float v) const { glUniform1f(Loc(u), v); }
  void Set(const char* u, const glm::vec2& v) const { glUniform2f(Loc(u), v.x, v.y); }
  void Set(const char* u, const glm::vec3& v) const { glUniform3f(Loc(u), v.x, v.y, v.z); }
  void Set(const char* u, const glm::vec4& v) const { glUniform4f(Loc(u), v.x, v.y, v.z, v.w); }
  void Set(const char* u, const glm::mat4& m) const;
  void Set(const char* u, const glm::mat3& m) const;

 private:
  GLuint id_ = 0;
};

// True when the current context is OpenGL ES (WebGL 2 in a browser), false for desktop GL.
bool ContextIsEs();

// What goes before every shader source for the current context: "#version 330 core" on the
// desktop; "#version 300 es" and default precisions (high, as desktop GL computes) on ES.
const char* ShaderPreamble();

// A named GL object with its delete function, movable, never copied.
template <void (*Delete)(GLuint)>
class GlHandle {
 public:
  GlHandle() = default;
  explicit GlHandle(GLuint id) : id_(id) {}
  ~GlHandle() { Reset(); }
  GlHandle(GlHandle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
  GlHandle& operator=(GlHandle&& o) noexcept {
    std::swap(id_, o.id_);
    return *this;
  }
  GLuint Get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void Reset(GLuint id = 0) {
    if (id_) Delete(id_);
    id_ = id;
  }

 private:
  GLuint id_ = 0;
};

void DeleteBuffer(GLuint id);
void DeleteVertexArray(GLuint id);
void DeleteTexture(GLuint id);
void DeleteFramebuffer(GLuint id);
void DeleteRenderbuffer(GLuint id);

using Buffer = GlHandle<DeleteBuffer>;
using VertexArray = GlHandle<DeleteVertexArray>;
using Texture = GlHandle<DeleteTexture>;
using Framebuffer = GlHandle<DeleteFramebuffer>;
using Renderbuffer = GlHandle<DeleteRenderbuffer>;

Buffer NewBuffer();
VertexArray NewVertexArray();
Texture NewTexture();
Framebuffer NewFramebuffer();
Renderbuffer NewRenderbuffer();

}  // namespace plat::render
