#pragma once
// The practice file (with the teacher password set) and the class server (on a teacher's
// login) side by side, for the tests of exams and of the teacher's console: one table row
// per engine.
#include <QTest>
#include <memory>

#include "store/database.h"
#include "store/store_links.h"
#include "store/exam_store.h"
#include "support/fakes.h"
#include "support/test_server.h"

inline const QString kTeacherPassword = QStringLiteral("老师的密码");

struct TeacherEngine {
    TestContext t;
    std::unique_ptr<TestServer> server;
    Database db;

    explicit TeacherEngine(const QString& kind)
    {
        if (kind == QLatin1String("file")) {
            t.openPracticeDatabase();
            db = std::move(t.store.gConn);
            SetLocalTeacherPassword(db, kTeacherPassword);
            return;
        }
        server = std::make_unique<TestServer>();
        db = server->teacher();
    }
};

// Lets `seconds` pass on the server's clock for the attempts of the exam begun so far: their
// begin is moved back, as if the student had typed that long. The server takes an attempt's
// time from its own clock; the file takes the trainer's and needs nothing.
inline void LetExamTimePass(const TeacherEngine& e, qint64 examId, int seconds)
{
    if (e.server)
        e.server->admin().execute(
            QStringLiteral("UPDATE 考试成绩 SET 开始时间 = 开始时间 - make_interval(secs => ?) WHERE 考试序号 = ?"),
            {seconds, examId});
}

inline void TeacherEngines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("file") << "file";
    QTest::newRow("server") << "server";
}

// Opens the row's engine as `e`, its database as `db`; a server row is skipped without one.
#define OPEN_TEACHER_ENGINE()                           \
    QFETCH(QString, engine);                            \
    if (engine == QLatin1String("server"))              \
        SKIP_WITHOUT_TEST_SERVER();                     \
    TeacherEngine e(engine);                            \
    const Database& db = e.db
