#ifndef PLATFORM_TQ_AX_OBJECT_H
#define PLATFORM_TQ_AX_OBJECT_H

#include <memory>

#include <QObject>
#include <QString>
#include <QVariant>

class TQAxSession;

// A spreadsheet program driven by automation, called the way an automation
// client calls it: an application object made from a control name, further
// objects reached with querySubObject, methods with dynamicCall, and
// properties set with QObject::setProperty.
//
//   TQAxObject excel("Excel.Application");
//   excel.setProperty("Visible", false);
//   TQAxObject *books = excel.querySubObject("Workbooks");      // null: no program
//   TQAxObject *book = books->querySubObject("Open(const QString&)", path);
//   TQAxObject *sheet = book->querySubObject("Worksheets")->querySubObject("Item( int )", 1);
//   sheet->querySubObject("Range(H14)")->setProperty("Value", QString("Moscow"));
//   book->dynamicCall("SaveAs (const QString&)", outPath);
//   book->dynamicCall("Close()");
//   excel.dynamicCall("Quit()");
//
// Signatures: "Name" or "Name(params)". A parameter that names a type
// (QString&, const QString&, int, bool, double, ...) takes the next QVariant
// argument; any other text is passed as a literal value, so "Range(AQ2)"
// asks for the range AQ2. Spaces are ignored.
//
// On Linux the program is LibreOffice, run headless by a helper process
// (tq_ax_helper.py under /usr/bin/python3; TOVAREK_AX_HELPER names another
// helper program). The helper, LibreOffice and a private profile live for as
// long as the application object or any object reached from it; the office
// keeps its files in a private temporary folder that goes with it. Calls
// that reach the program wait for its answer; while they wait the event loop
// runs without user input, so windows still repaint. An answer that does not
// come within the time-out (120 s for the start, 60 s for a call, or
// TOVAREK_AX_TIMEOUT_MS for both) ends the helper and the office, and every
// later call fails.
//
// Without the program (no LibreOffice, no python3-uno, a helper that does
// not start) the application object is null: querySubObject returns null,
// dynamicCall an invalid QVariant, and setting a property does nothing.
//
// Objects returned by querySubObject are children of the object queried; the
// caller may delete them at any time. GUI thread (or one thread) only.
class TQAxObject : public QObject
{
    Q_OBJECT

public:
    explicit TQAxObject(const QString &control, QObject *parent = nullptr);
    ~TQAxObject() override;

    // True when there is no program behind this object.
    bool isNull() const { return objectId == 0; }

    TQAxObject *querySubObject(const char *name, const QVariant &var1 = QVariant(), const QVariant &var2 = QVariant(),
                               const QVariant &var3 = QVariant(), const QVariant &var4 = QVariant(),
                               const QVariant &var5 = QVariant(), const QVariant &var6 = QVariant(),
                               const QVariant &var7 = QVariant(), const QVariant &var8 = QVariant());
    // A method, or reading a property ("Value"). Invalid when the call failed.
    QVariant dynamicCall(const char *function, const QVariant &var1 = QVariant(), const QVariant &var2 = QVariant(),
                         const QVariant &var3 = QVariant(), const QVariant &var4 = QVariant(),
                         const QVariant &var5 = QVariant(), const QVariant &var6 = QVariant(),
                         const QVariant &var7 = QVariant(), const QVariant &var8 = QVariant());

    // Why the last call of this object failed; empty after a success.
    QString errorString() const { return lastError; }

    // Splits "Name(params)" and binds the arguments: the name and the values
    // in order (exposed for tests).
    static QString parseSignature(const char *signature, const QVariantList &arguments, QVariantList *values);

protected:
    // setProperty on a name the class does not declare arrives here and
    // goes to the program.
    bool event(QEvent *event) override;

private:
    TQAxObject(std::shared_ptr<TQAxSession> session, int id, QObject *parent);

    std::shared_ptr<TQAxSession> session;
    int objectId = 0;
    QString lastError;
};

#endif // PLATFORM_TQ_AX_OBJECT_H
