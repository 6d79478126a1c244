#ifndef LIBRARY_TQ_VIDEO_FILE_H
#define LIBRARY_TQ_VIDEO_FILE_H

#include <QObject>

class QUrl;

// The test applied to dropped URLs. Never instantiated.
class tq_video_file : public QObject
{
    Q_OBJECT

public:
    // True for an existing folder, or for a name whose suffix is one of
    // videoSuffixes ignoring case; the file need not exist.
    static bool isVideoFile(const QUrl &url);
};

#endif // LIBRARY_TQ_VIDEO_FILE_H
