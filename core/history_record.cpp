#include "core/history_record.h"

#include <QDate>

#include "core/session_state.h"
#include "core/text_format.h"

QString HistoryDate(const QDate& date) { return date.toString(QStringLiteral("MM月dd日")); }

// The score as the student saw it: a single such as 12.3 is stored as 12.3, not as the
// 12.300000190734863 that widening it would give, so every reader shows the same figure.
static double RecordedScore(float score) { return ShortestDecimal(score).toDouble(); }

HistoryRecord MakeHistoryRecord(const SessionState& s, const QDate& today, bool drillHasLevels)
{
    HistoryRecord record;
    record.userClass = s.gUserClass;
    record.userName = s.gUserName;
    record.drillName = s.gModuleName;
    record.module = QStringLiteral("练习");
    record.rangeName = s.gRangeName;
    // The games count their levels from 1; gLevel of the other drills counts from 0.
    const int level = drillHasLevels ? s.gLevel : s.gLevel + 1;
    record.difficulty = QStringLiteral("第") + QString::number(level) + QStringLiteral("关");
    record.intDigits = s.gIntDigits;
    record.decDigits = s.gDecDigits;
    record.recordedOn = HistoryDate(today);
    record.duration = s.gDuration;
    record.rightCount = s.gRightCount;
    record.wrongCount = s.gWrongCount;
    record.score = RecordedScore(s.gScore);
    return record;
}
