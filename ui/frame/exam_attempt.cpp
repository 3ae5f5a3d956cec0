#include "ui/frame/exam_attempt.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <functional>

#include "core/app_context.h"
#include "ui/storage/class_server.h"
#include "core/twips.h"

ExamAttempt::ExamAttempt(AppContext& ctx, ExamTake take) : ctx_(ctx), take_(std::move(take)), progress_(take_) {}

SessionMachine::Options ExamAttempt::locked(SessionMachine::Options options) const
{
    options.commands = ExamCommands(options.commands);
    options.imagesFollowCommands = true;
    return options;
}

bool ExamAttempt::timeUp(double workSeconds) const { return workSeconds >= minutes() * 60.0; }

void ExamAttempt::showBanner(QWidget* background) const
{
    // At the foot, centred, clear of the drills' hints at the left and their command images
    // at the right.
    auto* banner = new QLabel(ExamBanner(take_.exam), background);
    banner->setObjectName(QStringLiteral("LbKs"));
    banner->setAccessibleName(banner->text());
    banner->setFont(QFont(QStringLiteral("微软雅黑"), 11, QFont::Bold));
    banner->setStyleSheet(QStringLiteral(
        "color: white; background-color: rgba(178, 34, 34, 225); border-radius: 6px; padding: 3px 14px;"));
    banner->setAttribute(Qt::WA_TransparentForMouseEvents);   // the background still drags
    banner->adjustSize();
    banner->move((background->width() - banner->width()) / 2, background->height() - banner->height() - Tw(90));
    banner->raise();
    banner->show();
}

void ExamAttempt::reportProgress(const AttemptFigures& figures)
{
    if (!ctx_.server)
        return;
    if (const std::optional<ProgressReport> report = progress_.due(figures))
        ctx_.server->reportProgress(*report);
}

ExamHandIn ExamAttempt::handIn(const AttemptFigures& figures) const { return HandInOf(take_, figures); }

void ExamAttempt::reportFinished(const AttemptFigures& figures)
{
    if (ctx_.server)
        ctx_.server->reportProgress(progress_.finished(figures));
}

namespace {
void chooseWhere(QComboBox* list, const std::function<bool(const QString&)>& matches)
{
    for (int i = 0; i < list->count(); ++i)
        if (matches(list->itemText(i))) {
            list->setCurrentIndex(i);
            return;
        }
}
}   // namespace

void ChooseExamEntry(QComboBox* list, const QString& text)
{
    chooseWhere(list, [&](const QString& t) { return t == text; });
}

void ChooseExamNumber(QComboBox* list, int value)
{
    chooseWhere(list, [value](const QString& text) {
        bool ok = false;
        return text.section(QLatin1Char('-'), 0, 0).toInt(&ok) == value && ok;
    });
}
