/*
 * Compiles and links GLSL programs and creates and deletes the GL objects that the handle types
 * own. Building a program runs Compile once per stage, each time putting the preamble chosen by
 * ContextIsEs in front of the source, then links the two shaders. A failure at either step frees
 * what was created so far and throws with the driver's log.
 */
#include "platform/render/gl_util.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace plat::render {

bool ContextIsEs() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // ES version strings start with these 9 characters and the number follows, so only the prefix is
  // compared. A null string, as when no context is current, counts as desktop.
  return version && std::strncmp(version, "OpenGL ES", 9) == 0;
}

const char* ShaderPreamble() {
  // ES has no default float precision in fragment shaders and none at all for shadow samplers;
  // high everywhere keeps the shading the same as on the desktop.
  static constexpr const char* kEs =
      "#version 300 es\n"
      "precision highp float;\n"
      "precision highp int;\n"
      "precision highp sampler2D;\n"
      "precision highp sampler2DShadow;\n";
  static constexpr const char* kCore = "#version 330 core\n";
  return ContextIsEs() ? kEs : kCore;
}

namespace {
GLuint Compile(const char* name, GLenum stage, const std::string& src) {
  GLuint s = glCreateShader(stage);
  // GL joins the two strings in order. The preamble goes first because #version must precede all
  // other code, and its closing newline keeps the source's first line apart.
  const char* texts[2] = {ShaderPreamble(), src.c_str()};
  glShaderSource(s, 2, texts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed char, so log.data() is still a valid empty string when the driver
    // reports length 0.
    std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error(std::string("shader ") + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                             " does not compile: " + log.data());
  }
  return s;
}
}  // namespace

Program::Program(const char* name, const std::string& vertex, const std::string& fragment) {
  GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = 0;
  try {
    fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
  } catch (...) {
    // A constructor that throws never gets its destructor run, so the vertex shader must be freed
    // here.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Attached shaders are only marked for deletion and go away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
    glGetProgramInfoLog(id_, len, nullptr, log.data());
    glDeleteProgram(id_);
    id_ = 0;
    throw std::runtime_error(std::string("shader ") + name + " does not link: " + log.data());
  }
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

// glm stores matrices by column as GL expects, hence no transpose. glUniform calls write to the
// program in use, so call Use() first.
void Program::Set(const char* u, const glm::mat4& m) const { glUniformMatrix4fv(Loc(u), 1, GL_FALSE, glm::value_ptr(m)); }
void Program::Set(const char* u, const glm::mat3& m) const { glUniformMatrix3fv(Loc(u), 1, GL_FALSE, glm::value_ptr(m)); }

void DeleteBuffer(GLuint id) { glDeleteBuffers(1, &id); }
void DeleteVertexArray(GLuint id) { glDeleteVertexArrays(1, &id); }
void DeleteTexture(GLuint id) { glDeleteTextures(1, &id); }
void DeleteFramebuffer(GLuint id) { glDeleteFramebuffers(1, &id); }
void DeleteRenderbuffer(GLuint id) { glDeleteRenderbuffers(1, &id); }

namespace {
// The generator is a run-time argument because libepoxy's entry points are function pointer
// variables, which cannot be template arguments by value.
template <class Handle>
Handle Generate(void (*gen)(GLsizei, GLuint*)) {
  GLuint id = 0;
  gen(1, &id);
  return Handle(id);
}
}  // namespace

Buffer NewBuffer() { return Generate<Buffer>(glGenBuffers); }
VertexArray NewVertexArray() { return Generate<VertexArray>(glGenVertexArrays); }
Texture NewTexture() { return Generate<Texture>(glGenTextures); }
Framebuffer NewFramebuffer() { return Generate<Framebuffer>(glGenFramebuffers); }
Renderbuffer NewRenderbuffer() { return Generate<Renderbuffer>(glGenRenderbuffers); }

}  // namespace plat::render
