#include "ui/history/history_viewer.h"
#include "store/store_links.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

#include "core/app_context.h"
#include "ui/storage/telling.h"
#include "core/dialogs.h"
#include "store/history_store.h"
#include "store/practice_db.h"
#include "core/session_state.h"
#include "ui/common/placement.h"
#include "ui/common/key_preview.h"
#include "ui/common/picture.h"
#include "core/twips.h"
#include "ui/history/history_model.h"
#include "ui/history/history_rows.h"
#include "ui/stats/statistics_window.h"

namespace {
// A label that reports a click, for the close cross.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }
};

const QColor kSelectionColour(255, 0, 0);
}   // namespace

HistoryViewer::HistoryViewer(AppContext& ctx, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("FrmLsJl"));
    setWindowTitle(QStringLiteral("历史记录查询"));
    setFixedSize(Tw(15135), Tw(11745));
    background_ = LoadPicture(ctx_.path(QStringLiteral("\\image\\背景\\历史记录.jpg")));
    buildControls();
    keyPreview_ = new KeyPreview(this, [this](QKeyEvent* e) { return handleKey(e); });
    load();
}

HistoryViewer::~HistoryViewer() = default;

void HistoryViewer::buildControls()
{
    Label1_ = new QLabel(QStringLiteral("历史记录查询"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setFont(QFont(QStringLiteral("微软雅黑"), 18));
    Label1_->setAlignment(Qt::AlignCenter);
    Label1_->setGeometry(TwRect(2145, 1500, 10830, 750));

    model_ = new HistoryModel(ctx_.store.gConn, this);
    MsFG_ = new QTableView(this);
    MsFG_->setObjectName(QStringLiteral("MsFG"));
    MsFG_->setGeometry(TwRect(2145, 2775, 10830, 6315));
    MsFG_->setModel(model_);
    MsFG_->setFont(QFont(QStringLiteral("宋体"), 9));
    MsFG_->setSelectionMode(QAbstractItemView::SingleSelection);
    MsFG_->setSelectionBehavior(QAbstractItemView::SelectItems);
    MsFG_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MsFG_->horizontalHeader()->setFont(MsFG_->font());
    MsFG_->horizontalHeader()->setMinimumSectionSize(8);   // the empty fixed column stays narrow
    MsFG_->setWordWrap(false);
    MsFG_->setTextElideMode(Qt::ElideNone);   // a narrow column cuts its text, as the grid always did
    MsFG_->verticalHeader()->hide();
    MsFG_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MsFG_->verticalHeader()->setDefaultSectionSize(MsFG_->fontMetrics().height() + 6);
    MsFG_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    MsFG_->horizontalHeader()->setSectionsMovable(false);
    MsFG_->horizontalHeader()->setSectionsClickable(false);
    MsFG_->horizontalHeader()->setHighlightSections(false);
    MsFG_->setStyleSheet(QStringLiteral("QTableView { background: white; gridline-color: #c0c0c0; }"));
    QPalette p = MsFG_->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, kSelectionColour);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    MsFG_->setPalette(p);
    connect(MsFG_->selectionModel(), &QItemSelectionModel::currentChanged, this, &HistoryViewer::currentCellChanged);
    connect(model_, &HistoryModel::readFailed, this, [this](const QString& message) {
        ctx_.dialogs.message(message, QStringLiteral("错误"), MessageIcon::Error);
    });

    // The statistics image sits beside the two others, in their row.
    const std::array<QString, 3> pictures{QStringLiteral("\\image\\按钮\\F1清空.jpg"),
                                          QStringLiteral("\\image\\按钮\\ESC返回.jpg"),
                                          QStringLiteral("\\image\\按钮\\F2统计.jpg")};
    const std::array<QString, 3> captions{QStringLiteral("F1 清空"), QStringLiteral("ESC返回"), QStringLiteral("F2 统计")};
    const std::array<int, 3> lefts{6195, 7320, 8445};
    for (int i = 0; i < 3; ++i) {
        auto* image = new ImageButton(this);
        image->setObjectName(QStringLiteral("ImgCmd(%1)").arg(i));
        image->setGeometry(TwRect(lefts[i], 10260, 1125, 465));
        image->setPicture(ctx_.path(pictures[i]));
        image->setAccessibleName(captions[i]);
        if (image->pixmap().isNull()) {
            // Without its picture the command still says what it does.
            image->setText(captions[i]);
            image->setAlignment(Qt::AlignCenter);
            image->setStyleSheet(QStringLiteral("background: #f0f0f0; border: 1px solid #808080;"));
        }
        ImgCmd_[i] = image;
    }
    connect(ImgCmd_[0], &ImageButton::clicked, this, &HistoryViewer::clearHistory);
    connect(ImgCmd_[1], &ImageButton::clicked, this, &QDialog::reject);
    connect(ImgCmd_[2], &ImageButton::clicked, this, &HistoryViewer::openStatistics);

    auto* close = new ClickLabel(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("LabClose"));
    QFont f(QStringLiteral("黑体"), 12);
    f.setBold(true);
    close->setFont(f);
    close->setAlignment(Qt::AlignCenter);
    close->setAutoFillBackground(true);
    QPalette cp = close->palette();
    cp.setColor(QPalette::Window, Qt::white);
    cp.setColor(QPalette::WindowText, Qt::black);
    close->setPalette(cp);
    close->setCursor(Qt::PointingHandCursor);
    close->setGeometry(TwRect(14580, 0, 555, 375));
    close->onClick = [this] {
        if (mainWindow_)
            mainWindow_->show();
        reject();
    };
    LabClose_ = close;
}

void HistoryViewer::load()
{
    PlaceOnScreen(this);
    try {
        model_->load();
    } catch (const DatabaseError& e) {
        ctx_.dialogs.message(HistoryModel::readFailureText(e), QStringLiteral("错误"), MessageIcon::Error);
    }
    setColumnWidthsFromHeaders();
    // The view would start on the fixed column, which cannot be current, and then the arrow
    // keys move nothing until a cell is clicked. Start on the first cell past it instead;
    // loading enters no cell, so no row is painted yet.
    if (model_->rowCount() > 0) {
        MsFG_->selectionModel()->setCurrentIndex(model_->index(0, 1), QItemSelectionModel::NoUpdate);
        model_->setHighlightedRow(-1);
    }
}

void HistoryViewer::setColumnWidthsFromHeaders()
{
    // The header texts, blanks included, give each column its first width. The blanks are
    // counted half a Chinese character wide, as in the grid's Song face, so that a padded
    // header such as "   形式  " leaves room for a four-character drill name.
    const QFontMetrics metrics(MsFG_->font());
    const int blank = metrics.horizontalAdvance(QChar(0x4E00)) / 2;
    const QStringList headers = HistoryHeaderTexts();
    for (int c = 0; c < headers.size(); ++c) {
        int width = 0;
        for (const QChar ch : headers.at(c))
            width += ch == QLatin1Char(' ') ? blank : metrics.horizontalAdvance(ch);
        MsFG_->setColumnWidth(c, width + 4);
    }
}

void HistoryViewer::currentCellChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Leaving a cell paints its row white; entering one past the fixed column paints the
    // new row light cyan.
    if (previous.isValid())
        model_->setHighlightedRow(-1);
    if (current.isValid() && current.column() > 0)
        model_->setHighlightedRow(current.row());
}

void HistoryViewer::clearHistory()
{
    // Every recorded session goes at once and cannot come back: a stray click must not do it.
    if (!ctx_.dialogs.ask(QStringLiteral("确定要清空全部历史记录吗？"), QStringLiteral("提示"), MessageIcon::Question))
        return;
    if (TellServerNeeded(ctx_.server != nullptr, ctx_.store.gConn, ctx_.dialogs, QStringLiteral("清空历史记录")))
        return;
    const std::optional<QString> teacher = AskTeacherPassword(ctx_.store.gConn, ctx_.dialogs);
    if (!teacher)
        return;
    try {
        ClearHistory(ctx_.store.gConn, *teacher);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("清空历史记录失败，记录没有改变："), e);
        return;
    }
    model_->clearRows();
}

bool HistoryViewer::handleKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (event->key() == Qt::Key_F2 && !event->isAutoRepeat()) {
        openStatistics();
        return true;
    }
    return false;
}

StatisticsWindow* HistoryViewer::statisticsWindow() const { return statistics_; }

StatisticsWindow* HistoryViewer::openStatistics()
{
    if (!statistics_) {
        statistics_ = new StatisticsWindow(ctx_, this);
        statistics_->setAttribute(Qt::WA_DeleteOnClose);
        // Over the viewer, which is itself modal over the main window; shown without a
        // nested event loop, so the viewer's caller is not held up twice.
        statistics_->setWindowModality(Qt::ApplicationModal);
    }
    statistics_->show();
    statistics_->raise();
    statistics_->activateWindow();
    return statistics_;
}

void HistoryViewer::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawPixmap(rect(), background_);
    else
        painter.fillRect(rect(), QColor(236, 226, 204));
}
