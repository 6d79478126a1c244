#ifndef PLAYBACK_TQ_FILE_COPY_H
#define PLAYBACK_TQ_FILE_COPY_H

class QString;

// Puts a copy of source in place of target, all or nothing: the bytes go into
// a file beside target that replaces it only once complete and on disk. A
// full disk or any failed read or write leaves an existing target as it was
// and no partial file; the reason is logged. Shared by the captured picture
// and the accident report, whose files wait elsewhere (often on another file
// system, where a rename would fall back to a copy whose failure goes unseen).
bool replaceWithCopy(const QString &target, const QString &source);

#endif // PLAYBACK_TQ_FILE_COPY_H
