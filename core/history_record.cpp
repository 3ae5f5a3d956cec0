#include "core/history_record.h"

#include <QDate>

#include "core/session_result.h"
#include "core/text_format.h"

QString HistoryDate(const QDate& date) { return date.toString(QStringLiteral("MM月dd日")); }

// The score as the student saw it: a single such as 12.3 is stored as 12.3, not as the
// 12.300000190734863 that widening it would give, so every reader shows the same figure.
static double RecordedScore(float score) { return ShortestDecimal(score).toDouble(); }

HistoryRecord MakeHistoryRecord(const SessionResult& r, const Student& student, const QDate& today)
{
    HistoryRecord record;
    record.userClass = student.userClass;
    record.userName = student.userName;
    record.drillName = r.drillName;
    record.module = r.exam ? QStringLiteral("考试") : QStringLiteral("练习");
    record.rangeName = r.rangeName;
    record.difficulty = QStringLiteral("第") + QString::number(r.level) + QStringLiteral("关");
    record.intDigits = r.intDigits;
    record.decDigits = r.decDigits;
    record.recordedOn = HistoryDate(today);
    record.duration = r.duration;
    record.rightCount = r.rightCount;
    record.wrongCount = r.wrongCount;
    record.score = RecordedScore(r.score);
    return record;
}
