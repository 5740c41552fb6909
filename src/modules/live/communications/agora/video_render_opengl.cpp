/*
 * Draws I420 frames of either SDK as one textured quad, with a shader that turns the three planes
 * into RGB. setup has to run first with a context current, because it builds the program without
 * which render returns -1. Each render checks the planes, binds the program and corners,
 * reallocates the textures if the frame size changed, recomputes stale corners, uploads the planes
 * and draws. setSize, setRenderRegion and setRotation only store values and set coordsDirty, which
 * the next render acts on.
 */
#include "modules/live/communications/agora/video_render_opengl.h"

#include "utils/log/CLog.h"
#include "utils/text/TextMetrics.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <utility>

namespace {

const QString kRenderTag = QStringLiteral("VideoRendererOpenGL ");

// Each row is x, y, z, u, v. The corners run from bottom left to bottom right, top right and top
// left; updateTextureCoords, updateVertices and kIndices all rely on this order.
const float kInitialCorners[4][5] = {
    {-1, -1, 0, 1, 0},
    {1, -1, 0, 0, 0},
    {1, 1, 0, 0, 1},
    {-1, 1, 0, 1, 1},
};

// The two triangles of the quad.
const GLubyte kIndices[6] = {0, 3, 2, 0, 2, 1};

// Asks for the current context's functions anew on each call; null when this thread has none.
// render checks this once, and the texture helpers it calls then use the result unchecked.
QOpenGLFunctions *gl()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? context->functions() : nullptr;
}

} // namespace

// No matrix is applied, so the corners in vertices are already clip coordinates, with -1 to 1
// spanning the viewport. bindVertexAttributes looks the two attributes up by name: rename them in
// both places.
const char *const VideoRendererOpenGL::kVertexShader = "attribute vec4 aPosition;\n"
                                                       "attribute vec2 aTextureCoord;\n"
                                                       "varying vec2 vTextureCoord;\n"
                                                       "void main() {\n"
                                                       "  gl_Position = aPosition;\n"
                                                       "  vTextureCoord = aTextureCoord;\n"
                                                       "}\n";

// Desktop GLSL has no default precision statement: it is given on OpenGL ES
// only, where a fragment shader needs one.
const char *const VideoRendererOpenGL::kFragmentShader = "#ifdef GL_ES\n"
                                                         "precision mediump float;\n"
                                                         "#endif\n"
                                                         "uniform sampler2D Ytex;\n"
                                                         "uniform sampler2D Utex,Vtex;\n"
                                                         "varying vec2 vTextureCoord;\n"
                                                         "void main(void) {\n"
                                                         "  float nx,ny,r,g,b,y,u,v;\n"
                                                         "  mediump vec4 txl,ux,vx;"
                                                         "  nx=vTextureCoord[0];\n"
                                                         "  ny=vTextureCoord[1];\n"
                                                         "  y=texture2D(Ytex,vec2(nx,ny)).r;\n"
                                                         "  u=texture2D(Utex,vec2(nx,ny)).r;\n"
                                                         "  v=texture2D(Vtex,vec2(nx,ny)).r;\n"
                                                         "  y=1.1643*(y-0.0625);\n"
                                                         "  u=u-0.5;\n"
                                                         "  v=v-0.5;\n"
                                                         "  r=y+1.5958*v;\n"
                                                         "  g=y-0.39173*u-0.81290*v;\n"
                                                         "  b=y+2.017*u;\n"
                                                         "  gl_FragColor=vec4(r,g,b,1.0);\n"
                                                         "}\n";

// Takes the size as it is given, whereas setSize multiplies by the device pixel ratio.
VideoRendererOpenGL::VideoRendererOpenGL(int width, int height)
    : viewWidth(width)
    , viewHeight(height)
{
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i < 5; ++i)
            vertices[corner][i] = kInitialCorners[corner][i];
}

// Deleting textures needs a current context, so the owner has to make the right one current before
// destroying this object; with none current they are left alone.
VideoRendererOpenGL::~VideoRendererOpenGL()
{
    QOpenGLFunctions *f = gl();
    if (f && textures[0] != 0)
        f->glDeleteTextures(3, textures);
}

int VideoRendererOpenGL::setup(int width, int height)
{
    // Built on the first call only. A program that failed to link is kept and not built again; the
    // failure then shows as -1 from render, not in the result here.
    if (!program)
        createProgram();
    setSize(width, height);
    return 0;
}

void VideoRendererOpenGL::setSize(int width, int height)
{
    // The viewport is measured in device pixels: a view of 400 by 300 at scale 1.5 becomes 600 by
    // 450.
    const double scale = getDevicePixelRatio();
    const int newWidth = int(width * scale);
    const int newHeight = int(height * scale);
    // The crop depends on the view's shape: a new size needs new corners.
    if (newWidth != viewWidth || newHeight != viewHeight)
        coordsDirty = true;
    viewWidth = newWidth;
    viewHeight = newHeight;
    CLog::debug(QStringLiteral("OpenGL:width:%1 height:%2 scale:%3").arg(viewWidth).arg(viewHeight).arg(scale),
                QStringLiteral("VideoRendererOpenGL::setSize "));
}

// top and bottom run downwards from 0 to 1 and place the quad vertically. left and right do not
// move it: only left > right matters, which mirrors the picture. z becomes the corners' depth, and
// OpenGL clips what lies outside -1 to 1.
int VideoRendererOpenGL::setRenderRegion(int z, float l, float t, float r, float b)
{
    zOrder = z;
    left = l;
    top = t;
    right = r;
    bottom = b;
    coordsDirty = true;
    return 0;
}

int VideoRendererOpenGL::getRenderRegion(int &z, float &l, float &t, float &r, float &b) const
{
    z = zOrder;
    l = left;
    t = top;
    r = right;
    b = bottom;
    return 0;
}

void VideoRendererOpenGL::setRotation(int newRotation, bool asIs)
{
    // Repeating the current values leaves the corners valid, so they are not recomputed.
    if (newRotation == rotation && asIs == frameAsIs)
        return;
    rotation = newRotation;
    frameAsIs = asIs;
    coordsDirty = true;
}

// Borrows the frame's plane pointers without copying pixels, so the result is good only while the
// SDK's frame is. It works for both SDKs because their frames use the same field names.
template <class Frame>
VideoRendererOpenGL::Planes VideoRendererOpenGL::planesOf(const Frame &frame)
{
    return Planes{frame.width,
                  frame.height,
                  {frame.yBuffer, frame.uBuffer, frame.vBuffer},
                  {frame.yStride, frame.uStride, frame.vStride}};
}

int VideoRendererOpenGL::renderAgoraFrame(const agora::media::VideoFrame &frame)
{
    return render(planesOf(frame));
}

int VideoRendererOpenGL::renderTesselFrame(const tessel::media::VideoFrame &frame)
{
    return render(planesOf(frame));
}

int VideoRendererOpenGL::render(const Planes &frame)
{
    if (frame.width <= 0 || frame.height <= 0 || !frame.plane[0] || !frame.plane[1] || !frame.plane[2])
        return -1;
    // A plane whose rows are shorter than the picture would be read past.
    if (frame.stride[0] < frame.width || frame.stride[1] < frame.width / 2 || frame.stride[2] < frame.width / 2)
        return -1;
    QOpenGLFunctions *f = gl();
    if (!f)
        return -1;
    const int applied = applyVertexAttributes();
    if (applied != 0)
        return applied;
    // Comes after the checks and the program binding, so a frame refused by them leaves the drawn
    // picture as it was.
    f->glClear(GL_COLOR_BUFFER_BIT);
    // The textures must be resized before the corners are computed, because updateTextureCoords
    // reads textureWidth and textureHeight for the crop.
    if (frame.width != textureWidth || frame.height != textureHeight) {
        setupTextures(frame);
        coordsDirty = true;
    }
    // The flag stays set when the update fails, so the next frame tries again.
    if (coordsDirty && updateTextureCoords() == 0)
        coordsDirty = false;
    updateTextures(frame);
    // With no element buffer bound, the last argument is a real pointer to the indices. The
    // corners too are read from vertices only now, so values changed after the attributes were
    // bound still count.
    f->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, kIndices);
    return 0;
}

void VideoRendererOpenGL::createProgram()
{
    program = std::make_unique<QOpenGLShaderProgram>();
    const bool vertexOk = program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    const bool fragmentOk = program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    const bool linked = program->link();
    const QString tag = QStringLiteral("VideoRendererOpenGL::createProgram ");
    const QString result = QStringLiteral("vertex shader %1, fragment shader %2, link %3")
                               .arg(vertexOk ? 1 : 0)
                               .arg(fragmentOk ? 1 : 0)
                               .arg(linked ? 1 : 0);
    // A program that does not link draws nothing: say why once, here.
    if (vertexOk && fragmentOk && linked)
        CLog::debug(result, tag);
    else
        CLog::error(result + QLatin1Char(' ') + program->log().trimmed(), tag);
}

int VideoRendererOpenGL::bindVertexAttributes()
{
    if (!program || !program->isLinked())
        return -1;
    // A location is -1 when the linked program has no such active attribute. The lookup needs a
    // linked program but not a bound one, so this can run before program->bind().
    const int position = program->attributeLocation("aPosition");
    const int coord = program->attributeLocation("aTextureCoord");
    if (position < 0 || coord < 0)
        return -1;
    QOpenGLFunctions *f = gl();
    if (!f)
        return -1;
    // The corners are client memory: no buffer object may be bound.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // One corner is five floats, 20 bytes: the position starts at float 0 and the texture
    // coordinates at float 3.
    const GLsizei stride = GLsizei(sizeof vertices[0]);
    f->glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, stride, &vertices[0][0]);
    f->glEnableVertexAttribArray(GLuint(position));
    f->glVertexAttribPointer(GLuint(coord), 2, GL_FLOAT, GL_FALSE, stride, &vertices[0][3]);
    f->glEnableVertexAttribArray(GLuint(coord));
    return 0;
}

int VideoRendererOpenGL::applyVertexAttributes()
{
    const int bound = bindVertexAttributes();
    if (bound != 0)
        return bound;
    // Uniforms are set on the bound program, so bind comes first. The values 0, 1 and 2 are
    // texture units and must match the plane order used by initTexture and updateTextures.
    program->bind();
    program->setUniformValue("Ytex", 0);
    program->setUniformValue("Utex", 1);
    program->setUniformValue("Vtex", 2);
    gl()->glViewport(0, 0, viewWidth, viewHeight);
    return 0;
}

void VideoRendererOpenGL::setupTextures(const Planes &frame)
{
    QOpenGLFunctions *f = gl();
    // The names are generated once and kept across size changes; only their storage is allocated
    // again. Zero in the first marks that none exist yet.
    if (textures[0] == 0)
        f->glGenTextures(3, textures);
    initTexture(0, textures[0], frame.width, frame.height);
    // I420 chroma has half the size in both directions: a 640 by 360 frame gets two textures of
    // 320 by 180.
    initTexture(1, textures[1], frame.width / 2, frame.height / 2);
    initTexture(2, textures[2], frame.width / 2, frame.height / 2);
    textureWidth = frame.width;
    textureHeight = frame.height;
}

void VideoRendererOpenGL::initTexture(int unit, GLuint texture, int width, int height)
{
    QOpenGLFunctions *f = gl();
    f->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    f->glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and a texture without them would be
    // incomplete. Clamping keeps samples at the border from wrapping to the opposite edge.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data allocates storage only; updateTextures fills it within the same render.
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr);
}

void VideoRendererOpenGL::updateTextures(const Planes &frame)
{
    QOpenGLFunctions *f = gl();
    // Rows of one byte per pixel are packed: with the default alignment of
    // 4, a plane whose width is no multiple of 4 would be read skewed and
    // past its end.
    GLint alignment = 4;
    f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i) {
        const int width = i == 0 ? frame.width : frame.width / 2;
        const int height = i == 0 ? frame.height : frame.height / 2;
        f->glActiveTexture(GLenum(GL_TEXTURE0 + i));
        f->glBindTexture(GL_TEXTURE_2D, textures[i]);
        uploadPlane(width, height, frame.stride[i], frame.plane[i]);
    }
    // Restores the caller's value, as other drawing in this context may depend on it.
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void VideoRendererOpenGL::uploadPlane(int width, int height, int stride, const unsigned char *data)
{
    QOpenGLFunctions *f = gl();
    if (stride == width) {
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, data);
        return;
    }
    // Padded rows go up one by one, so the padding never reaches the texture: at width 640 and
    // stride 704, row 2 starts at byte 1408. render has already refused strides shorter than the
    // width.
    for (int row = 0; row < height; ++row)
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                           data + qptrdiff(stride) * row);
}

int VideoRendererOpenGL::updateTextureCoords()
{
    // A negative angle gets one full turn added, so -90 is handled as 270.
    int degrees = rotation;
    if (degrees < 0)
        degrees += 360;

    // (u, v) of the corners 0 to 3.
    float uv[4][2];
    // Takes eight values, a (u, v) pair for each corner in order; a shorter list would be read
    // past its end.
    auto set = [&uv](std::initializer_list<float> values) {
        auto it = values.begin();
        for (auto &corner : uv) {
            corner[0] = *it++;
            corner[1] = *it++;
        }
    };
    // The last two sets differ only in u, so frameAsIs decides whether the picture is mirrored
    // left to right. It has no effect at 90, 180 or 270 degrees.
    if (degrees == 90 || degrees == 270)
        set({0, 0, 0, 1, 1, 1, 1, 0});
    else if (degrees == 180)
        set({0, 1, 1, 1, 1, 0, 0, 0});
    else if (frameAsIs)
        set({0, 0, 1, 0, 1, 1, 0, 1});
    else
        set({1, 0, 0, 0, 0, 1, 1, 1});

    // Swaps the coordinates of the left and right corners, which mirrors the picture. The default
    // set 1,0 0,0 0,1 1,1 becomes 0,0 1,0 1,1 0,1, the same as the frameAsIs set.
    if (left > right) {
        std::swap(uv[0], uv[1]);
        std::swap(uv[2], uv[3]);
    }
    for (int corner = 0; corner < 4; ++corner) {
        vertices[corner][3] = uv[corner][0];
        vertices[corner][4] = uv[corner][1];
    }

    // A quarter turn exchanges the sides: a 640 by 360 frame is cropped as one of 360 by 640.
    if (degrees == 0 || degrees == 180)
        updateVertices(textureWidth, textureHeight, viewWidth, viewHeight, fitMode);
    else
        updateVertices(textureHeight, textureWidth, viewWidth, viewHeight, fitMode);
    return bindVertexAttributes();
}

int VideoRendererOpenGL::updateVertices(int frameWidth, int frameHeight, int width, int height, int mode)
{
    // A view without area has no ratio to divide by, so the old corners stay. setSize marks them
    // stale again once the size changes.
    if (width <= 0 || height <= 0)
        return 0;
    const float fw = frameWidth <= 0 ? 640.0f : float(frameWidth);
    const float fh = frameHeight <= 0 ? 360.0f : float(frameHeight);
    const float frameRatio = fh / fw;
    const float viewRatio = float(height) / float(width);
    float xLeft = 0;
    float xRight = 1;
    float t = top;
    float b = bottom;
    // Mode 1 fills the view without distortion by growing the quad past the edge, where clipping
    // crops it. Any other mode stretches the frame over the region.
    if (mode == 1) {
        // The whole dimension that fits is cut to whole pixels; a frame so
        // thin that it rounds to none is drawn uncropped.
        if (frameRatio > viewRatio) {
            // A frame of 640 by 480 in a view of 640 by 360 fits 360 rows. With top 0 and bottom
            // 1, d is (480 / 360 - 1) / 2, about 0.167, so y runs from -1.33 to 1.33 and 60 rows
            // are cut at each end.
            const int fitted = int(fw * viewRatio);
            if (fitted > 0) {
                const float d = (bottom - top) * (fh / float(fitted) - 1) / 2;
                t = top - d;
                b = bottom + d;
            }
        } else if (viewRatio > frameRatio) {
            // A frame of 1280 by 720 in a square view fits 720 columns: e is about 0.389, x runs
            // from -1.78 to 1.78, and 280 columns are cut on each side.
            const int fitted = int(fh / viewRatio);
            if (fitted > 0) {
                const float e = (fw / float(fitted) - 1) / 2;
                xLeft = -e;
                xRight = 1 + e;
            }
        }
    }
    const float z = float(zOrder);
    // Maps 0 to 1 onto clip space. y is turned over because the region counts down from the top
    // while OpenGL counts up: b = 1 gives -1, the lower edge.
    const float corners[4][3] = {
        {2 * xLeft - 1, 1 - 2 * b, z},
        {2 * xRight - 1, 1 - 2 * b, z},
        {2 * xRight - 1, 1 - 2 * t, z},
        {2 * xLeft - 1, 1 - 2 * t, z},
    };
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i < 3; ++i)
            vertices[corner][i] = corners[corner][i];
    return 0;
}
