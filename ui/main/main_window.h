#pragma once
// The main window: welcome text, login and user roster, and the menu that opens the drills
// and the history viewer. It is hidden (never closed) while a drill window is open.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/exam/exam.h"
#include "core/exam/exam_session.h"

#include "store/practice_db.h"
#include "ui/main/drill_entry.h"

class QDialog;
struct ExamOffersRead;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
class ImageButton;
class KeyPreview;
struct AppContext;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // What a menu entry does.
    enum class Command { Drill, History, Users, Exit, Teacher };

    // Builds the window and loads it: opens the practice database first; when that fails
    // (the program is being ended) nothing else is loaded and loaded() is false. `drills`
    // are the first menu entries, in order, and every window opened from here learns of them
    // through the context.
    // `openDatabase`, when given, hands over a database opened meanwhile on another thread
    // (PreparePracticeDatabase); without it the window opens the database itself.
    MainWindow(AppContext& ctx, DrillTable drills, std::function<PreparedDatabase()> openDatabase = {},
               QWidget* parent = nullptr);
    ~MainWindow() override;

    bool loaded() const { return loaded_; }
    // Lists the roster again: the class server's, once it answers.
    void refreshRoster() { fillRoster(); }

    // Runs the history viewer modally; tests replace it so that nothing blocks.
    std::function<void(QDialog&)> runModalDialog;

    // Performs menu entry `index` (from 0) as a click on it does.
    void chooseMenu(int index);

    // The menu's top edges, in twips; entries beyond these follow at the same spacing.
    // The ninth, the teacher's console, follows the others at the same pitch.
    static constexpr std::array<int, 9> kMenuTops{4095, 4695, 5280, 5880, 6465, 7080, 7665, 8265, 8865};
    static int menuTop(int index);

    // The pictures the window shows when it opens, for the drills of `drills`, under the
    // program folder `programDir`; the program starts decoding them (PreloadPictures) as soon
    // as it knows its folder, before the window is built.
    static QStringList startPictures(const QString& programDir, const DrillTable& drills);

    // Opens the teacher's console modally; tests replace it so that nothing blocks.
    std::function<void(QDialog&)> runTeacherWindow;

    // How often the open exams of the student's class are asked for while the window shows.
    static constexpr int kExamRefreshMs = 30'000;
    // Asks the store which exams of the logged-in student's class are open and which of them
    // have attempts left, and offers those (the timer calls it; tests call it directly). The
    // class server is asked on its worker, and the offer follows its answer (examOffersRead).
    void refreshExam();
    // The class server's answer to refreshExam.
    void examOffersRead(const QString& userClass, const QString& userName, const ExamOffersRead& read);
    // The exams offered, the one opened first first.
    const QVector<ExamOffer>& offeredExams() const { return offers_; }
    // Enters an offered exam as its control or key 0 does: the student chooses among several,
    // is asked before entering, and the drill opens with the exam's settings. The attempt is
    // begun by the drill's Start, not here: leaving before it spends nothing.
    void enterExam();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showPictures();
    void buildLoginPanel();
    void buildNewUserPanel();
    bool newUserPanelShown() const;
    void load();
    void fillWelcomeText();
    void fillRoster();
    void showExamOffers(const ExamOffersRead& read);
    bool handleKey(QKeyEvent* event);
    void moveLinkToHighlight();

    // Login panel and new-user panel
    void rosterClicked();
    void login();
    // On the class server: the password of the student (or the teacher) picked, its first
    // password changed when it must be; the login's own connection string, or nullopt.
    // An empty string: the server is away and the student practises on this PC, the sessions
    // signed with the student's upload grant when the password checked against what this PC
    // learned at their last online login, kept as unconfirmed otherwise.
    std::optional<QString> logInOnServer(const QString& userClass, const QString& userName, bool teacher);
    // After a student's online login: what this PC keeps for their offline logins (the
    // password's slow hash and a new upload grant), and their sessions waiting as 待确认.
    void afterOnlineLogin(const QString& userClass, const QString& userName, const QString& password,
                          const QString& conninfo);
    void teacherLogin();
    void openNewUserPanel();
    void removeUser();
    void cancelLogin();
    void addUser();
    void cancelNewUser();
    void userManagement();
    void returnToMenu();

    // Opens the drill's window, for practice or for the exam attempt begun.
    QWidget* openDrill(size_t drill, std::optional<ExamTake> exam = std::nullopt);
    void openTeacherConsole();
    // The console on `db`; `password` is the practice file's teacher password (unused on the
    // server, where the login is the teacher's).
    void runTeacherConsole(const Database& db, const QString& password, const QString& listenerConninfo);

    struct MenuItem {
        QString caption;   // shown without its picture, and the entry's accessible name
        QString picture;   // in image\主界面
        Command command = Command::Drill;
        size_t drill = 0;  // the drill table's row, for Command::Drill
    };
    // The drills' entries in table order, then the window's own.
    static std::vector<MenuItem> menuItems(const DrillTable& drills);

    AppContext& ctx_;
    DrillTable drills_;
    std::vector<MenuItem> menu_;
    std::function<PreparedDatabase()> openDatabase_;
    bool loaded_ = false;

    QLabel* PicCmd_ = nullptr;
    std::vector<ImageButton*> CmdMl_;
    QLabel* ImgLink_ = nullptr;
    QLabel* LbTshi_ = nullptr;
    QLabel* ImgKJ_ = nullptr;

    QFrame* FraLx_ = nullptr;
    QListWidget* List1_ = nullptr;
    std::array<QPushButton*, 4> CmdLx_{};
    QPushButton* CmdJs_ = nullptr;   // 教师登录, on the class server only

    QFrame* FraZc_ = nullptr;
    QLineEdit* TxtBj_ = nullptr;
    QLineEdit* TxtXm_ = nullptr;
    QLineEdit* TxtXh_ = nullptr;
    std::array<QPushButton*, 2> CmdZc_{};

    KeyPreview* keyPreview_ = nullptr;

    QPushButton* CmdKs_ = nullptr;   // the open exam, and the way into it
    QTimer* examTimer_ = nullptr;
    QVector<ExamOffer> offers_;
    QPointer<QWidget> examWindow_;   // the drill window of the attempt under way
    qint64 examWindowExam_ = 0;
};
