/*
 * Declares a function pointer for each OpenGL ES 3.0 function used through engine::gl, named
 * without the gl prefix so that a call reads like gl::BindBuffer. The macro set to 0 makes the
 * Khronos header give its types and constants but no prototypes, so nothing here links against a
 * GL library. The pointers are shared by the whole program, and Load has to succeed before one is
 * called. A new entry point needs its extern here, one definition elsewhere and a lookup in Load.
 */
#pragma once
// OpenGL ES 3.0 entry points, loaded at run time through the platform's
// window so the same code runs on desktop drivers, phones and the web.
// Private to engine/render.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace engine::gl {

// Loads every entry point; false names the first missing one in `missing`.
bool Load(void* (*getProc)(const char* name), const char** missing);

extern PFNGLGETSTRINGPROC GetString;
extern PFNGLGETERRORPROC GetError;
extern PFNGLVIEWPORTPROC Viewport;
extern PFNGLCLEARCOLORPROC ClearColor;
extern PFNGLCLEARPROC Clear;
extern PFNGLENABLEPROC Enable;
extern PFNGLDISABLEPROC Disable;
extern PFNGLBLENDFUNCPROC BlendFunc;
extern PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate;
extern PFNGLDEPTHMASKPROC DepthMask;
extern PFNGLDEPTHFUNCPROC DepthFunc;
extern PFNGLCULLFACEPROC CullFace;
extern PFNGLFRONTFACEPROC FrontFace;
extern PFNGLSCISSORPROC Scissor;
extern PFNGLCREATESHADERPROC CreateShader;
extern PFNGLSHADERSOURCEPROC ShaderSource;
extern PFNGLCOMPILESHADERPROC CompileShader;
// A failed compile raises no GL error, so the status has to be asked for here, and with
// GetProgramiv after a link.
extern PFNGLGETSHADERIVPROC GetShaderiv;
extern PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
extern PFNGLDELETESHADERPROC DeleteShader;
extern PFNGLCREATEPROGRAMPROC CreateProgram;
extern PFNGLATTACHSHADERPROC AttachShader;
extern PFNGLLINKPROGRAMPROC LinkProgram;
extern PFNGLGETPROGRAMIVPROC GetProgramiv;
extern PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
extern PFNGLUSEPROGRAMPROC UseProgram;
extern PFNGLDELETEPROGRAMPROC DeleteProgram;
extern PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
extern PFNGLUNIFORM1IPROC Uniform1i;
extern PFNGLUNIFORM1FPROC Uniform1f;
extern PFNGLUNIFORM2FPROC Uniform2f;
extern PFNGLUNIFORM3FPROC Uniform3f;
extern PFNGLUNIFORM4FPROC Uniform4f;
extern PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
extern PFNGLUNIFORMMATRIX3FVPROC UniformMatrix3fv;
// Takes effect at the next link of the program, so it has to be called before LinkProgram.
extern PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
extern PFNGLGENBUFFERSPROC GenBuffers;
extern PFNGLBINDBUFFERPROC BindBuffer;
extern PFNGLBUFFERDATAPROC BufferData;
extern PFNGLBUFFERSUBDATAPROC BufferSubData;
extern PFNGLDELETEBUFFERSPROC DeleteBuffers;
extern PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
extern PFNGLBINDVERTEXARRAYPROC BindVertexArray;
extern PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays;
extern PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
extern PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
// A divisor of 1 steps an attribute once per instance instead of once per vertex; the setting is
// stored in the bound vertex array.
extern PFNGLVERTEXATTRIBDIVISORPROC VertexAttribDivisor;
extern PFNGLDRAWARRAYSPROC DrawArrays;
extern PFNGLDRAWELEMENTSPROC DrawElements;
extern PFNGLDRAWELEMENTSINSTANCEDPROC DrawElementsInstanced;
extern PFNGLDRAWARRAYSINSTANCEDPROC DrawArraysInstanced;
extern PFNGLGENTEXTURESPROC GenTextures;
extern PFNGLBINDTEXTUREPROC BindTexture;
extern PFNGLTEXIMAGE2DPROC TexImage2D;
extern PFNGLTEXSUBIMAGE2DPROC TexSubImage2D;
extern PFNGLTEXPARAMETERIPROC TexParameteri;
extern PFNGLDELETETEXTURESPROC DeleteTextures;
extern PFNGLACTIVETEXTUREPROC ActiveTexture;
extern PFNGLPIXELSTOREIPROC PixelStorei;
extern PFNGLREADPIXELSPROC ReadPixels;
extern PFNGLFINISHPROC Finish;
extern PFNGLFLUSHPROC Flush;

}  // namespace engine::gl
