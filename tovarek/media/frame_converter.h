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
    // The source and target the context was made for: swscale's own cache
    // does not see a change of colour range or matrix.
    struct Setup {
        int width = 0;
        int height = 0;
        int format = -1;
        QSize size;
        bool fullRange = false;
        bool bt709 = false;
        bool operator==(const Setup &o) const
        {
            return width == o.width && height == o.height && format == o.format && size == o.size
                && fullRange == o.fullRange && bt709 == o.bt709;
        }
    };

    bool prepare(const AVFrame *frame, const QSize &size);

    SwsContext *sws_ = nullptr;
    Setup setup_;
    QImage buffer_;
};

} // namespace tqav

#endif // MEDIA_FRAME_CONVERTER_H
