#ifndef MEDIA_FRAME_CONVERTER_H
#define MEDIA_FRAME_CONVERTER_H

#include <QImage>
#include <QSize>

struct AVFrame;
struct SwsContext;

namespace tqav {

// Converts decoded frames to RGB32 images, scaled to a given size, keeping
// its swscale context between calls. One thread at a time.
//
// libswscale's SIMD paths write whole blocks and may run up to a few dozen
// bytes past the last pixel of the last row; a plain QImage has no room
// there and its heap gets corrupted. The images made here sit on a buffer
// with padded rows and spare bytes at the end.
class FrameConverter
{
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // `frame` in RGB32 at `size`; a null image when it cannot be converted.
    // The buffer is reused when the image returned last time was let go.
    QImage convert(const AVFrame *frame, const QSize &size);

private:
    SwsContext *sws_ = nullptr;
    QImage buffer_;
};

} // namespace tqav

#endif // MEDIA_FRAME_CONVERTER_H
