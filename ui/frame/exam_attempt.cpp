/*
 * Runs one exam attempt for a drill window. It begins the attempt through the class server without
 * waiting, or in the local store at once. It also keeps the banner's text, and forwards progress
 * and final figures to the server when there is one. Beginning sets take_.attempt and rebuilds
 * progress_, so begun() and the reports depend on it having succeeded. Two list helpers select
 * combo entries that match an exam's settings.
 */
#include "ui/frame/exam_attempt.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <functional>

#include "core/app_context.h"
#include "core/clock.h"
#include "store/exam_store.h"
#include "store/database_failure.h"
#include "ui/storage/class_server.h"
#include "core/twips.h"

// progress_ is built from take_ after the move, because take_ is declared before progress_ and so
// is initialised first.
ExamAttempt::ExamAttempt(AppContext& ctx, ExamTake take) : ctx_(ctx), take_(std::move(take)), progress_(take_) {}

SessionMachine::Options ExamAttempt::locked(SessionMachine::Options options) const
{
    options.commands = ExamCommands(options.commands);
    options.imagesFollowCommands = true;
    return options;
}

bool ExamAttempt::timeUp(double workSeconds) const { return workSeconds >= minutes() * 60.0; }

void ExamAttempt::begin(QObject* context, Begun done)
{
    // Stores the attempt number and rebuilds progress_ from the updated take; both paths below use
    // it.
    const auto begunAs = [this](int attempt) {
        take_.attempt = attempt;
        progress_ = ExamProgress(take_);
    };
    if (ctx_.server) {
        const qint64 examId = take_.exam.id;
        // The connection lives in a shared pointer that the lambda captures, so the lambda can
        // disconnect itself after the first answer for this exam. Answers for other exam ids are
        // ignored and leave it connected.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(ctx_.server, &ClassServer::examBegun, context,
                                 [once, examId, begunAs, done](qint64 id, int attempt, int failure, const QString& message) {
                                     if (id != examId)
                                         return;
                                     QObject::disconnect(*once);
                                     // A non-positive attempt means the server refused. The
                                     // failure then carries the server's DatabaseFailure code and
                                     // message.
                                     if (attempt <= 0) {
                                         done(DatabaseError(message, DatabaseFailure(failure)));
                                         return;
                                     }
                                     begunAs(attempt);
                                     done(std::nullopt);
                                 });
        ctx_.server->beginExam(examId, take_.userClass, take_.userName);
        return;
    }
    std::optional<DatabaseError> failure;
    try {
        begunAs(BeginExamAttempt(ctx_.store.gConn, take_.exam.id, take_.userClass, take_.userName,
                                 WallDateTime(ctx_.clock)));
    } catch (const DatabaseError& e) {
        failure = e;
    }
    done(failure);
}

QString ExamAttempt::failureText(const DatabaseError& failure) const
{
    if (failure.kind() == DatabaseFailure::ExamRefused)
        return ExamRefusalMessage(take_.exam.name, failure.message());
    // Other failures are described by DatabaseFailureMessage, given the refusal text with an empty
    // reason as its lead.
    return DatabaseFailureMessage(ExamRefusalMessage(take_.exam.name, QString()), failure);
}

void ExamAttempt::showBeginning(bool beginning)
{
    if (!banner_)
        return;
    banner_->setText(beginning ? QStringLiteral("正在开始考试“%1”，请稍候……").arg(take_.exam.name) : ExamBanner(take_.exam));
    banner_->setAccessibleName(banner_->text());
    banner_->adjustSize();
    // The banner is recentred horizontally after adjustSize, because the new text changes its
    // width. The vertical place set by showBanner stays.
    if (QWidget* background = banner_->parentWidget())
        banner_->move((background->width() - banner_->width()) / 2, banner_->y());
}

void ExamAttempt::showBanner(QWidget* background)
{
    // At the foot, centred, clear of the drills' hints at the left and their command images
    // at the right.
    auto* banner = new QLabel(ExamBanner(take_.exam), background);
    banner_ = banner;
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
    // ExamProgress decides whether a report is due; nullopt sends nothing.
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
        // For "0-随机" the part before the first dash is "0", so value 0 picks it. The ok check
        // keeps a text with no number, which toInt reads as 0, from matching value 0.
        return text.section(QLatin1Char('-'), 0, 0).toInt(&ok) == value && ok;
    });
}
