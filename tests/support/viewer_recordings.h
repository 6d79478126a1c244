#ifndef SUPPORT_VIEWER_RECORDINGS_H
#define SUPPORT_VIEWER_RECORDINGS_H

#include <QString>
#include <QStringList>

namespace fixture {

class FakeSystem;

// Recordings the whole viewer accepts and plays, made by the ffmpeg command:
// H.264 (libx264, no B-frames) with AAC sound and a QuickTime text track of
// one RMC sentence per second (a car driving north-east at 60-69 km/h),
// written as MP4 and closed by the camera's EMTO box naming a supported
// model, which the list's probe asks for.
struct ViewerRecording {
    int seconds = 3;
    int width = 320;
    int height = 180;
    int fps = 25;
    // 0: the plain test picture at the encoder's fastest setting. Otherwise
    // a stream that costs what a camera's does to decode: the picture with
    // moving grain, at this many Mbit/s.
    int megabits = 0;
};

// Writes one recording to path; false with error set when ffmpeg is missing
// or fails.
bool makeViewerRecording(const QString &path, const ViewerRecording &spec, QString *error);

// A file name the card's MP4 convention reads a recording time from:
// "0101HHMM_NNNN.MP4" for minute `index` after noon on 1 January.
QString viewerRecordingName(int index);

// Fills folder/DCIM/100MEDIA (normal) and folder/EVENT/100MEDIA (event) with
// copies of one recording: `normal` and `event` files named by
// viewerRecordingName (events after the normal ones). Returns the paths in
// recording-time order, normal first; empty with error set on failure.
// The names start at index firstIndex, so that folders made apart hold no
// duplicates of each other.
QStringList makeViewerCardFolders(const QString &folder, int normal, int event, const ViewerRecording &spec,
                                  QString *error, int firstIndex = 0);

// A removable card reader holding a FAT volume labelled "PLIM" (a supported
// model) mounted at the fake system's mount point "CARD", with the two
// recording folders below it; the mount point through mountPoint. Installs
// the fake system into this process's environment (children inherit it).
// Needs mkfs.fat.
bool makeFakeCard(FakeSystem &system, QString *mountPoint, QString *error);

// "ffmpeg and mkfs.fat": the tools these builders need, empty when all are
// there.
QString missingViewerTools(bool needCard);

} // namespace fixture

#endif // SUPPORT_VIEWER_RECORDINGS_H
