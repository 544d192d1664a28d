// The GL calls of the terrain and overlay as they behave on the desktop
// without a current context: they do nothing. The browser's identity tests
// run compose_frame with no WebGL context (as the desktop's run it with no
// GL one), where emscripten's own GL functions would throw and its legacy
// GL has no definition at all; these take their place in those tests and in
// the benchmark page's flights, which draw nothing.
#include <GL/gl.h>
#include <GL/glu.h>

extern "C" {
void glBegin(GLenum) {}
void glEnd() {}
void glCallList(GLuint) {}
GLuint glGenLists(GLsizei) { return 0; }
void glNewList(GLuint, GLenum) {}
void glEndList() {}
void glColor3f(GLfloat, GLfloat, GLfloat) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) {}
void glTexCoord2f(GLfloat, GLfloat) {}
void glColorMask(GLboolean, GLboolean, GLboolean, GLboolean) {}
void glDepthFunc(GLenum) {}
void glDepthRange(GLclampd, GLclampd) {}
void glEnable(GLenum) {}
void glDisable(GLenum) {}
void glShadeModel(GLenum) {}
void glPointSize(GLfloat) {}
void glViewport(GLint, GLint, GLsizei, GLsizei) {}
void glDrawPixels(GLsizei, GLsizei, GLenum, GLenum, const GLvoid *) {}
void glRasterPos2d(GLdouble, GLdouble) {}
void glPixelStorei(GLenum, GLint) {}
void glPixelTransferi(GLenum, GLint) {}
void glPixelZoom(GLfloat, GLfloat) {}
void glGetFloatv(GLenum, GLfloat *) {}
void glMatrixMode(GLenum) {}
void glLoadIdentity() {}
void glLoadMatrixf(const GLfloat *) {}
void glPushMatrix() {}
void glPopMatrix() {}
void glFrustum(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void glRotatef(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glScalef(GLfloat, GLfloat, GLfloat) {}
void glScaled(GLdouble, GLdouble, GLdouble) {}
void glTranslatef(GLfloat, GLfloat, GLfloat) {}
void glTranslated(GLdouble, GLdouble, GLdouble) {}
void glTexEnvi(GLenum, GLenum, GLint) {}
void glTexParameteri(GLenum, GLenum, GLint) {}
void glTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const GLvoid *) {}
void gluLookAt(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void gluOrtho2D(GLdouble, GLdouble, GLdouble, GLdouble) {}
}
