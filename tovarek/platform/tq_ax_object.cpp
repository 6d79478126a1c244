#include "platform/tq_ax_object.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDynamicPropertyChangeEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtDebug>

#include "platform/tq_process_wait.h"

static void initHelperResource()
{
    Q_INIT_RESOURCE(tq_ax_helper);
}

namespace {

constexpr int kStartTimeoutMs = 120000; // LibreOffice's first start under load
constexpr int kCallTimeoutMs = 60000;
// After its last answer the helper ends the office; a launcher that lingers
// is killed after this.
constexpr int kQuitWaitMs = 20000;
constexpr qsizetype kErrorTailBytes = 4096;

int timeoutFromEnvironment(int fallback)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TOVAREK_AX_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : fallback;
}

// The helper leads a process group of its own, which the office joins, so a
// time-out can end all of them at once.
class GroupProcess : public QProcess
{
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override { ::setsid(); }
};

} // namespace

// One helper process with its office, shared by the application object and
// every object reached from it; it ends when the last of them goes.
class TQAxSession
{
public:
    TQAxSession() = default;
    ~TQAxSession();
    TQAxSession(const TQAxSession &) = delete;
    TQAxSession &operator=(const TQAxSession &) = delete;

    bool start(QString *error);
    // Sends a request and waits for its answer; false with *error when none
    // came (the helper is then gone for good).
    bool request(QJsonObject message, int timeoutMs, QJsonObject *answer, QString *error);
    void post(const QJsonObject &message);
    // After Quit: the helper ends itself; wait for it, then make sure.
    void finish();
    bool isAlive() const { return process && process->state() != QProcess::NotRunning && !dead; }

private:
    bool waitForAnswer(int id, int timeoutMs, QJsonObject *answer);
    void takeLines();
    void killGroup();

    QTemporaryDir folder {QDir::temp().absoluteFilePath(QStringLiteral("tovarek-ax-XXXXXX"))};
    std::unique_ptr<GroupProcess> process;
    qint64 groupId = 0;
    QByteArray pending;
    QByteArray errorTail;
    QList<QJsonObject> answers;
    int nextRequest = 1;
    bool dead = false;
};

TQAxSession::~TQAxSession()
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        // End of input tells the helper to take the office down at once.
        process->closeWriteChannel();
        process->waitForFinished(3000);
    }
    killGroup();
    process->waitForFinished(3000);
}

bool TQAxSession::start(QString *error)
{
    if (!folder.isValid()) {
        *error = QStringLiteral("no private temporary folder: ") + folder.errorString();
        return false;
    }
    QString program = qEnvironmentVariable("TOVAREK_AX_HELPER");
    QStringList arguments;
    const QString workDir = folder.filePath(QStringLiteral("office"));
    if (program.isEmpty()) {
        initHelperResource();
        const QString script = folder.filePath(QStringLiteral("tq_ax_helper.py"));
        if (!QFile::copy(QStringLiteral(":/platform/tq_ax_helper.py"), script)) {
            *error = QStringLiteral("cannot write the helper script");
            return false;
        }
        // uno is packaged for the system's interpreter only.
        program = QStringLiteral("/usr/bin/python3");
        arguments << script;
    }
    arguments << workDir;
    process = std::make_unique<GroupProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(program, process->errorString());
        dead = true;
        return false;
    }
    groupId = process->processId();
    return true;
}

void TQAxSession::killGroup()
{
    // The group outlives its leader while the office is still in it, and the
    // leader's id stays reserved for as long as the group exists. Once only:
    // an emptied group's id may be given out again.
    if (groupId > 0)
        ::kill(-static_cast<pid_t>(groupId), SIGKILL);
    groupId = 0;
}

void TQAxSession::takeLines()
{
    pending += process->readAllStandardOutput();
    errorTail += process->readAllStandardError();
    if (errorTail.size() > kErrorTailBytes)
        errorTail = errorTail.right(kErrorTailBytes);
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            answers.append(document.object());
    }
}

bool TQAxSession::waitForAnswer(int id, int timeoutMs, QJsonObject *answer)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(process.get(), &QProcess::readyReadStandardError, &loop, &QEventLoop::quit);
    QObject::connect(process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    for (;;) {
        takeLines();
        for (int i = 0; i < answers.size(); ++i) {
            if (answers.at(i).value(QLatin1String("id")).toInt() == id) {
                *answer = answers.takeAt(i);
                return true;
            }
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || process->state() == QProcess::NotRunning)
            return false;
        // The window keeps repainting while the office works; user input
        // waits until the answer is in.
        if (QCoreApplication::instance()) {
            timer.start(static_cast<int>(left));
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        } else {
            process->waitForReadyRead(static_cast<int>(left));
        }
    }
}

bool TQAxSession::request(QJsonObject message, int timeoutMs, QJsonObject *answer, QString *error)
{
    if (!isAlive()) {
        *error = QStringLiteral("the spreadsheet program is not running");
        return false;
    }
    const int id = nextRequest++;
    message.insert(QStringLiteral("id"), id);
    process->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (waitForAnswer(id, timeoutMs, answer))
        return true;
    if (process->state() == QProcess::NotRunning) {
        *error = QStringLiteral("the helper ended: ") + QString::fromLocal8Bit(errorTail).trimmed();
    } else {
        *error = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
    }
    dead = true;
    killGroup();
    process->waitForFinished(3000);
    return false;
}

void TQAxSession::post(const QJsonObject &message)
{
    if (isAlive())
        process->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void TQAxSession::finish()
{
    dead = true;
    if (process->state() != QProcess::NotRunning) {
        process->closeWriteChannel();
        platform::waitForProcessEnd(process.get(), kQuitWaitMs);
    }
    killGroup();
    process->waitForFinished(3000);
}

// ---------------------------------------------------------------------------

TQAxObject::TQAxObject(const QString &control, QObject *parent)
    : QObject(parent)
{
    auto starting = std::make_shared<TQAxSession>();
    if (!starting->start(&lastError)) {
        qWarning("spreadsheet automation: %s", qUtf8Printable(lastError));
        return;
    }
    QJsonObject answer;
    const QJsonObject message {{QStringLiteral("op"), QStringLiteral("create")}, {QStringLiteral("name"), control}};
    if (!starting->request(message, timeoutFromEnvironment(kStartTimeoutMs), &answer, &lastError)) {
        qWarning("spreadsheet automation: %s", qUtf8Printable(lastError));
        return;
    }
    if (answer.contains(QLatin1String("error")) || answer.value(QLatin1String("obj")).toInt() <= 0) {
        lastError = answer.value(QLatin1String("error")).toString();
        qWarning("spreadsheet automation: %s", qUtf8Printable(lastError));
        return;
    }
    session = std::move(starting);
    objectId = answer.value(QLatin1String("obj")).toInt();
}

TQAxObject::TQAxObject(std::shared_ptr<TQAxSession> shared, int id, QObject *parent)
    : QObject(parent)
    , session(std::move(shared))
    , objectId(id)
{ }

TQAxObject::~TQAxObject()
{
    if (session && objectId > 0)
        session->post({{QStringLiteral("op"), QStringLiteral("release")}, {QStringLiteral("obj"), objectId}});
}

QString TQAxObject::parseSignature(const char *signature, const QVariantList &arguments, QVariantList *values)
{
    static const QRegularExpression typeName(
        QStringLiteral("^(const\\s+)?(QString|QVariant|int|uint|bool|double|float|qlonglong|qulonglong)\\s*&?$"));
    const QString text = QString::fromLatin1(signature);
    const int open = text.indexOf(QLatin1Char('('));
    values->clear();
    int next = 0;
    if (open < 0) {
        for (const QVariant &argument : arguments)
            values->append(argument);
        return text.trimmed();
    }
    const int close = text.lastIndexOf(QLatin1Char(')'));
    const QString inner = text.mid(open + 1, (close > open ? close : text.size()) - open - 1);
    for (QString parameter : inner.split(QLatin1Char(','))) {
        parameter = parameter.trimmed();
        if (parameter.isEmpty())
            continue;
        if (typeName.match(parameter).hasMatch()) {
            values->append(next < arguments.size() ? arguments.at(next) : QVariant());
            ++next;
        } else {
            if (parameter.size() >= 2 && parameter.startsWith(QLatin1Char('"')) && parameter.endsWith(QLatin1Char('"')))
                parameter = parameter.mid(1, parameter.size() - 2);
            values->append(parameter);
        }
    }
    return text.left(open).trimmed();
}

static QJsonObject callMessage(const char *op, int objectId, const char *signature, const QVariantList &given)
{
    QVariantList arguments;
    for (const QVariant &value : given) {
        if (!value.isValid())
            break;
        arguments.append(value);
    }
    QVariantList values;
    const QString name = TQAxObject::parseSignature(signature, arguments, &values);
    return {{QStringLiteral("op"), QString::fromLatin1(op)},
            {QStringLiteral("obj"), objectId},
            {QStringLiteral("name"), name},
            {QStringLiteral("args"), QJsonArray::fromVariantList(values)}};
}

TQAxObject *TQAxObject::querySubObject(const char *name, const QVariant &var1, const QVariant &var2,
                                       const QVariant &var3, const QVariant &var4, const QVariant &var5,
                                       const QVariant &var6, const QVariant &var7, const QVariant &var8)
{
    lastError.clear();
    if (isNull() || !session->isAlive()) {
        lastError = QStringLiteral("no spreadsheet program");
        return nullptr;
    }
    QJsonObject answer;
    const QJsonObject message = callMessage("query", objectId, name, {var1, var2, var3, var4, var5, var6, var7, var8});
    if (!session->request(message, timeoutFromEnvironment(kCallTimeoutMs), &answer, &lastError)) {
        qWarning("spreadsheet automation: %s: %s", name, qUtf8Printable(lastError));
        return nullptr;
    }
    if (answer.contains(QLatin1String("error"))) {
        lastError = answer.value(QLatin1String("error")).toString();
        qWarning("spreadsheet automation: %s: %s", name, qUtf8Printable(lastError));
        return nullptr;
    }
    const int id = answer.value(QLatin1String("obj")).toInt();
    if (id <= 0) {
        lastError = QStringLiteral("no such object");
        return nullptr;
    }
    return new TQAxObject(session, id, this);
}

QVariant TQAxObject::dynamicCall(const char *function, const QVariant &var1, const QVariant &var2, const QVariant &var3,
                                 const QVariant &var4, const QVariant &var5, const QVariant &var6, const QVariant &var7,
                                 const QVariant &var8)
{
    lastError.clear();
    if (isNull() || !session->isAlive()) {
        lastError = QStringLiteral("no spreadsheet program");
        return QVariant();
    }
    QJsonObject answer;
    const QJsonObject message =
        callMessage("call", objectId, function, {var1, var2, var3, var4, var5, var6, var7, var8});
    const bool quitting = message.value(QLatin1String("name")).toString() == QLatin1String("Quit");
    if (!session->request(message, timeoutFromEnvironment(kCallTimeoutMs), &answer, &lastError)) {
        qWarning("spreadsheet automation: %s: %s", function, qUtf8Printable(lastError));
        return QVariant();
    }
    if (quitting)
        session->finish();
    if (answer.contains(QLatin1String("error"))) {
        lastError = answer.value(QLatin1String("error")).toString();
        qWarning("spreadsheet automation: %s: %s", function, qUtf8Printable(lastError));
        return QVariant();
    }
    return answer.value(QLatin1String("value")).toVariant();
}

bool TQAxObject::event(QEvent *event)
{
    if (event->type() != QEvent::DynamicPropertyChange)
        return QObject::event(event);
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
    const QVariant value = property(name.constData());
    if (name.startsWith("_q_") || !value.isValid() || isNull() || !session->isAlive())
        return true;
    lastError.clear();
    const QJsonObject message {{QStringLiteral("op"), QStringLiteral("set")},
                               {QStringLiteral("obj"), objectId},
                               {QStringLiteral("name"), QString::fromLatin1(name)},
                               {QStringLiteral("args"), QJsonArray::fromVariantList({value})}};
    QJsonObject answer;
    if (!session->request(message, timeoutFromEnvironment(kCallTimeoutMs), &answer, &lastError)) {
        qWarning("spreadsheet automation: %s: %s", name.constData(), qUtf8Printable(lastError));
    } else if (answer.contains(QLatin1String("error"))) {
        lastError = answer.value(QLatin1String("error")).toString();
        qWarning("spreadsheet automation: %s: %s", name.constData(), qUtf8Printable(lastError));
    }
    return true;
}
