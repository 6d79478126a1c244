#ifndef BENCH_BENCH_UTIL_H
#define BENCH_BENCH_UTIL_H

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Output and timing helpers shared by the format benchmarks.
namespace bench {

QString timeText(double ns);
QString ratioText(double ratio);
QString rateText(qint64 bytes, double ns);
double median(std::vector<double> v);
// The steady clock, in nanoseconds: for timing a span between two calls.
qint64 nowNs();
// User plus system CPU time of who (RUSAGE_SELF, RUSAGE_CHILDREN), in seconds.
double cpuSeconds(int who);
// One line to stdout, flushed at once so progress shows while peers run.
void say(const QString &line);

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    double ns = 0;
    QByteArray out;
    QByteArray err;
};

// Wall time of one run of a tool, from start to exit (start-up included: a
// user pays it too). With discardOutput its standard output goes to
// /dev/null, so no pipe paces a tool that writes a lot.
ToolRun runTool(const QString &program, const QStringList &args, bool discardOutput = false);

} // namespace bench

#endif // BENCH_BENCH_UTIL_H
