#ifndef LIBRARY_TQ_VIDEO_ITEM_H
#define LIBRARY_TQ_VIDEO_ITEM_H

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class TQGpsTrack;

// One recording file, and the file-name conventions it rests on.
//
// A group makes an item on the load run's pool thread: the constructor
// settles the path, repairs an interrupted AVI recording ("_EXIT") and its
// companion in the other type folder, and probes the duration and camera
// model (0 = incompatible, the group then deletes the item). The GPS track
// is read later by loadInfo() on a pool thread, the first time the item is
// played, and kept. Once a group accepts an item nobody deletes it; the
// player and the map keep plain pointers to it and to its track.
//
// Two paths: `path` is the clean upper-case form used for comparisons,
// keys, display and the list file; `diskPath` is where the file really is
// (case as found on disk) and serves every open, stat and rename.
class TQVideoItem : public QObject
{
    Q_OBJECT

public:
    // Builds, repairs and probes (see above). time may be null. foundPath,
    // when given, is the path as found on disk (the caller's listing or
    // URL); otherwise the file is looked up ignoring case.
    TQVideoItem(const QString &path, const QDateTime *time, const QString &foundPath = QString());
    ~TQVideoItem() override;

    // Emits loadAVIInfoStarted(), reads the track when there is none yet,
    // emits loadAVIInfoEnd(). Pool thread (TQVideoItemLoader).
    void loadInfo();
    // Replaces the track: the companion .DAT of an AVI when present, else
    // the recording's own telemetry; a file that cannot be opened gives an
    // empty track.
    void loadAVIInfo();

    QString baseName() const; // the file-name column
    QString startText() const; // "MM-dd HH:mm", or "NONAME"
    QString dateText() const; // "yyyy-MM-dd", or "NONAME"
    QString clockText() const; // "HH:mm:ss", or "NONAME"
    // The time at ratio (0..1) of the recording: from the GPS fix there
    // (shifted by 9 hours) with its position, else from the name's time.
    QDateTime timeAt(double ratio, double *latitude, double *longitude) const;

    // Position bar text: "00:ss", "mm:ss" or "hh:mm:ss".
    static QString durationText(int ms);
    // The recording time in a recording key; invalid when none fits.
    static QDateTime timeFromName(const QString &key);
    // The "_RCVR" name of a path ("_EXIT" replaced ignoring case).
    static QString recoveredName(const QString &path);
    // Appends the companion recordings of path (same key, other type
    // folder), as paths found on disk.
    static void findCompanions(const QString &path, QStringList *out);
    // True when path names an existing file that is not a folder (ignoring
    // case, as on the cards' file systems).
    static bool isFile(const QString &path);
    // The type of a file and its recording time; TQ_TYPE_NONE when it does
    // not exist, or (leaving TQ_FILE_ERROR_NAME) when its name has no time.
    static int recordingType(const QString &path, QDateTime *time);

    bool checked;
    bool accepted;
    bool isNew;
    QString path;
    QDateTime time;
    int duration;
    TQGpsTrack *track;
    // Where the file lies on disk; every file access goes through it.
    QString diskPath;

signals:
    void loadAVIInfoStarted();
    void loadAVIInfoEnd();
    void loadAVIInfoFail();

private:
    void readAviDuration();
    void readMp4Duration();
};

#endif // LIBRARY_TQ_VIDEO_ITEM_H
