#ifndef SUPPORT_FILE_HOLDER_H
#define SUPPORT_FILE_HOLDER_H

#include <QProcess>
#include <QString>

namespace fixture {

// Another process that keeps a file open, as a copying tool or a camera
// program would: a shell holding a descriptor on the file until the holder
// goes (or release() is called). The shell is the only tool it needs.
class FileHolder
{
public:
    enum Mode { Reading, Writing };

    FileHolder() = default;
    ~FileHolder();
    FileHolder(const FileHolder &) = delete;
    FileHolder &operator=(const FileHolder &) = delete;

    // True once the other process has the file open; a writer appends, so the
    // bytes stay as they are.
    bool hold(const QString &path, Mode mode);
    // Lets the file go and waits until the other process has ended.
    void release();
    // What went wrong when hold() returned false.
    QString errorString() const { return error; }

private:
    QProcess process;
    QString error;
};

} // namespace fixture

#endif // SUPPORT_FILE_HOLDER_H
