/*
 * Describes and checks exams. It gives captions for modes and states, and the values an exam's
 * range and digits may take. It looks up which settings a drill uses and how long it trains.
 * ExamSettingsText writes the used settings as one line, and ExamProblems lists every problem of a
 * draft. CopyOfExam starts a new draft from an exam. Every lookup goes through FindDrill, so a
 * drill not in the list uses no settings and gets a 60-minute limit.
 */
#include "core/exam/exam.h"

#include "core/roster_names.h"
#include "core/session_state.h"

QString GameModeName(GameMode mode)
{
    return mode == GameMode::Levels ? QStringLiteral("通关模式") : QStringLiteral("限时模式");
}

QString ExamStateName(ExamState state)
{
    switch (state) {
    case ExamState::Draft: return QStringLiteral("未开考");
    case ExamState::Open: return QStringLiteral("考试中");
    case ExamState::Closed: return QStringLiteral("已结束");
    }
    // Reached only for a value outside the three states; the caption is then empty.
    return {};
}

DrillSettingsUse SettingsUsedBy(const DrillList& drills, const QString& drillName)
{
    const DrillFacts* d = FindDrill(drills, drillName);
    return d ? d->examSettings : DrillSettingsUse{};
}

const QStringList& ExamRangeNames()
{
    static const QStringList names{QStringLiteral("随机"), QStringLiteral("垂直单指"), QStringLiteral("0+垂直单指"),
                                   QStringLiteral("水平"), QStringLiteral("0+水平")};
    return names;
}

const QList<int>& IntDigitChoices()
{
    // In the order the drills' lists show them; 0 is the random value that IntDigitsText shows as
    // "随机".
    static const QList<int> choices{0, 7, 6, 5, 4, 3, 2, 1};
    return choices;
}

const QList<int>& DecDigitChoices()
{
    // 9 is the random value, as in ExamSettings' default and DecDigitsText.
    static const QList<int> choices{9, 2, 1, 0};
    return choices;
}

QString IntDigitsText(int intDigits) { return intDigits == 0 ? QStringLiteral("随机") : QString::number(intDigits); }
QString DecDigitsText(int decDigits) { return decDigits == 9 ? QStringLiteral("随机") : QString::number(decDigits); }

int MaxExamMinutes(const DrillList& drills, const QString& drillName)
{
    const DrillFacts* d = FindDrill(drills, drillName);
    // 60 matches DrillFacts' default maxExamMinutes.
    return d ? d->maxExamMinutes : 60;
}

QString ExamSettingsText(const Exam& exam, const DrillList& drills)
{
    const DrillSettingsUse use = SettingsUsedBy(drills, exam.drillName);
    const ExamSettings& s = exam.settings;
    QStringList parts;
    // Parts come in a fixed order: game, range, digits, data block, then the time, which every
    // exam shows. They are joined with full-width spaces.
    if (use.game) {
        parts << QStringLiteral("模式：") + GameModeName(s.mode);
        parts << QStringLiteral("起始关：第%1关").arg(s.level);
    }
    if (use.range)
        parts << QStringLiteral("范围：") + s.rangeName;
    if (use.digits) {
        parts << QStringLiteral("整数位数：") + IntDigitsText(s.intDigits);
        parts << QStringLiteral("小数位数：") + DecDigitsText(s.decDigits);
    }
    if (use.dataBlock)
        parts << QStringLiteral("数据块：") + s.dataBlockTitle;
    parts << QStringLiteral("时间：%1 分钟").arg(s.minutes);
    return parts.join(QStringLiteral("　"));
}

QStringList ExamProblems(const Exam& exam, const DrillList& drills, const QStringList& classes,
                         const QStringList& blockTitles)
{
    QStringList problems;
    const QString name = TrimmedRosterText(exam.name);
    // An exam's name is shown in lists and printed as a class is, so the roster's rules for a
    // class's text (length, no invisible or line-breaking characters) hold for it too.
    if (name.isEmpty())
        problems << QStringLiteral("请填写考试名称。");
    else if (!IsAcceptableNewUser({name, QStringLiteral("名称"), {}}))
        problems << QStringLiteral("考试名称最多 %1 个字，且不能含有换行、制表符等看不见的字符。").arg(kMaxExamNameLength);
    if (exam.userClass.isEmpty())
        problems << QStringLiteral("请选择参加考试的班级。");
    else if (!classes.contains(exam.userClass))
        problems << QStringLiteral("名单中没有班级“%1”。").arg(exam.userClass);
    // Without a known drill no settings check can be chosen, so they are skipped, but the grade
    // band problems are still added.
    if (!FindDrill(drills, exam.drillName)) {
        problems << QStringLiteral("请选择考试的练习项目。");
        return problems + GradeBandProblems(exam.bands);
    }
    const DrillSettingsUse use = SettingsUsedBy(drills, exam.drillName);
    const ExamSettings& s = exam.settings;
    if (use.range && !ExamRangeNames().contains(s.rangeName))
        problems << QStringLiteral("请选择数字范围。");
    // One message covers both lists; for example, intDigits 8 or decDigits 3 is not among the
    // choices.
    if (use.digits && (!IntDigitChoices().contains(s.intDigits) || !DecDigitChoices().contains(s.decDigits)))
        problems << QStringLiteral("整数位数应为 1 到 7 或随机，小数位数应为 0 到 2 或随机。");
    if (use.dataBlock) {
        if (s.dataBlockTitle.isEmpty())
            problems << QStringLiteral("请选择%1的数据块。").arg(exam.drillName);
        else if (!blockTitles.contains(s.dataBlockTitle))
            problems << QStringLiteral("没有标题为“%1”的数据块。").arg(s.dataBlockTitle);
    }
    if (use.game && (s.level < 1 || s.level > kMaxExamLevel))
        problems << QStringLiteral("起始关应在第 1 关到第 %1 关之间。").arg(kMaxExamLevel);
    const int maxMinutes = MaxExamMinutes(drills, exam.drillName);
    // The limit depends on the drill; for example, with maxExamMinutes 10, an exam of 15 minutes
    // is refused.
    if (s.minutes < 1 || s.minutes > maxMinutes)
        problems << QStringLiteral("%1的考试时间应在 1 到 %2 分钟之间。").arg(exam.drillName).arg(maxMinutes);
    if (exam.attempts < 1 || exam.attempts > kMaxExamAttempts)
        problems << QStringLiteral("可考次数应在 1 到 %1 次之间。").arg(kMaxExamAttempts);
    // The grade band messages always come after the exam's own.
    return problems + GradeBandProblems(exam.bands);
}

Exam CopyOfExam(const Exam& exam)
{
    Exam copy = exam;
    // The copy is a new unstored draft: id 0, Draft, and no open or close time. Class, drill,
    // settings, attempts and bands are kept.
    copy.id = 0;
    copy.state = ExamState::Draft;
    copy.openedAt = {};
    copy.closedAt = {};
    const QString suffix = QStringLiteral("（副本）");
    // Counted in characters, a character outside the BMP as one, as the name's check counts.
    QList<uint> name = exam.name.trimmed().toUcs4();
    // Characters are dropped from the end of the trimmed name until name and suffix fit. The
    // suffix has 4 characters, so a 50-character name keeps 46. An empty name yields the suffix
    // alone.
    while (!name.isEmpty() && name.size() + suffix.size() > kMaxExamNameLength)
        name.removeLast();
    copy.name = QString::fromUcs4(reinterpret_cast<const char32_t*>(name.constData()), name.size()) + suffix;
    return copy;
}
