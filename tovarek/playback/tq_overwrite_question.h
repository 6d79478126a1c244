#ifndef PLAYBACK_TQ_OVERWRITE_QUESTION_H
#define PLAYBACK_TQ_OVERWRITE_QUESTION_H

class QWidget;

// "Overwrite?" with Yes and No, asked before a save replaces an existing
// file; true for Yes. Shared by the captured picture and the accident report.
bool askOverwrite(QWidget *parent);

#endif // PLAYBACK_TQ_OVERWRITE_QUESTION_H
