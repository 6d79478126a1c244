#ifndef LIBRARY_TQ_MODELS_H
#define LIBRARY_TQ_MODELS_H

#include <QObject>
#include <QStringList>

// The suffixes that make a file a recording, lower case without the dot:
// "mp4", "avi". Everything else (".mov" among them) stays out of the list.
extern const QStringList videoSuffixes;

// Holds the name filters built from videoSuffixes. Never instantiated.
class TQModels : public QObject
{
    Q_OBJECT

public:
    // "*.mp4", "*.avi": built afresh at each call, in videoSuffixes order.
    static QStringList videoNameFilters();
};

#endif // LIBRARY_TQ_MODELS_H
