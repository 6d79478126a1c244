#ifndef LIBRARY_TQ_FILE_LIST_ERROR_H
#define LIBRARY_TQ_FILE_LIST_ERROR_H

// The last problem of a load, kept as an int with its path in the recording
// list (TQVideoFileList::lastError, lastErrorPath). One slot: each new error
// overwrites the one before. The path is the file as it lies on disk, never
// an item's upper-case key, which names no file on a case-sensitive disk.
enum TQFileListError {
    TQ_FILE_ERROR_NONE = 0,
    TQ_FILE_ERROR_DUPLICATED = 1, // "TQSTRING_DUPLICATED_FILE"
    TQ_FILE_ERROR_NAME = 2, // "TQSTRING_NAMERROR_FILE"
    TQ_FILE_ERROR_COMPATIBILITY = 3 // "TQSTRING_COMPATIBILITY_FILE"
};

#endif // LIBRARY_TQ_FILE_LIST_ERROR_H
