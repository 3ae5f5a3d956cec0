-- The practice file's tables, indexes and version table. A file made before the version
-- table holds some or all of them already, possibly in an older shape: what is there is
-- kept with every row, what is missing is added, so that every file leaves this step in
-- the shape below. Each statement stands on one line, as the engine keeps its text.
--
-- A comment line "-- only without column T.C" before a statement runs it only when table T
-- has no column C; "-- only without duplicates T.C" only when no two rows of T share a
-- (non-NULL) C. Everything else runs as it stands.

CREATE TABLE IF NOT EXISTS keyvora_schema (version INTEGER NOT NULL);

-- The roster. An old file may hold two users of one name: then the index waits until they
-- are told apart (the roster's store tries again at every opening), and nothing is deleted.
CREATE TABLE IF NOT EXISTS 用户 (姓名 TEXT, 学号 TEXT, 班级 TEXT);
-- only without duplicates 用户.姓名
CREATE UNIQUE INDEX IF NOT EXISTS "用户_姓名_唯一" ON 用户 (姓名);

CREATE TABLE IF NOT EXISTS 历史记录 (班级 TEXT, 姓名 TEXT, 考试形式 TEXT, 模块 TEXT, 考试范围 TEXT, 考试难度 TEXT, 整数位数 INTEGER, 小数位数 INTEGER, 记录时间 TEXT, 持续时间 TEXT, 对 INTEGER, 错 INTEGER, 成绩 REAL);

CREATE TABLE IF NOT EXISTS 数据块 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 标题 TEXT, 数据块 TEXT, 密码 TEXT, 生成时间 TEXT, 小数位 INTEGER, 整数位 INTEGER, 个数 INTEGER);

-- Each history row's statistics, and its keys (without a rowid the rows lie in key order,
-- so a session's keys are read in one seek).
CREATE TABLE IF NOT EXISTS 会话统计 (历史序号 INTEGER PRIMARY KEY, 击键数 INTEGER NOT NULL, 错键数 INTEGER NOT NULL, 练习秒数 REAL NOT NULL, 每小时击键 REAL, 正确率 REAL);
CREATE TABLE IF NOT EXISTS 按键统计 (历史序号 INTEGER NOT NULL, 按键 TEXT NOT NULL, 击键数 INTEGER NOT NULL, 错误数 INTEGER NOT NULL, PRIMARY KEY (历史序号, 按键)) WITHOUT ROWID;
-- One student's rows of one drill, found without reading the whole history.
CREATE INDEX IF NOT EXISTS "历史记录_学生" ON 历史记录 (班级, 姓名, 考试形式);

-- The exams, their attempts and the teacher's password; what the teacher did about attempts
-- came later (作废, 考试操作).
CREATE TABLE IF NOT EXISTS 考试 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 名称 TEXT NOT NULL, 班级 TEXT NOT NULL, 练习 TEXT NOT NULL, 范围 TEXT, 整数位数 INTEGER, 小数位数 INTEGER, 分钟 INTEGER NOT NULL, 数据块 TEXT, 游戏模式 INTEGER, 关数 INTEGER, 次数 INTEGER NOT NULL, 优秀速度 INTEGER, 优秀正确率 REAL, 良好速度 INTEGER, 良好正确率 REAL, 及格速度 INTEGER, 及格正确率 REAL, 状态 INTEGER NOT NULL DEFAULT 0, 开考时间 INTEGER, 结束时间 INTEGER);
CREATE TABLE IF NOT EXISTS 考试成绩 (考试序号 INTEGER NOT NULL REFERENCES 考试 (序号), 班级 TEXT NOT NULL, 姓名 TEXT NOT NULL, 次数 INTEGER NOT NULL, 会话号 TEXT UNIQUE, 开始时间 INTEGER NOT NULL, 交卷时间 INTEGER, 击键数 INTEGER, 错键数 INTEGER, 练习秒数 REAL, 成绩 REAL, PRIMARY KEY (考试序号, 姓名, 次数));
CREATE TABLE IF NOT EXISTS keyvora_teacher (id INTEGER PRIMARY KEY CHECK (id = 1), hash TEXT NOT NULL);
-- only without column 考试成绩.作废
ALTER TABLE 考试成绩 ADD COLUMN 作废 INTEGER NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS 考试操作 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 考试序号 INTEGER NOT NULL REFERENCES 考试 (序号), 姓名 TEXT NOT NULL, 操作 TEXT NOT NULL, 次数 INTEGER, 时间 INTEGER NOT NULL);

-- Each history row's session id, made on this PC.
CREATE TABLE IF NOT EXISTS 会话编号 (记录号 INTEGER PRIMARY KEY, 会话号 TEXT NOT NULL UNIQUE);

-- Each student's key and pair measures, and the pairs a teacher chose for a class.
CREATE TABLE IF NOT EXISTS 按键水平 (班级 TEXT NOT NULL, 姓名 TEXT NOT NULL, 按键 TEXT NOT NULL, 平均间隔 REAL, 错误率 REAL, 计时次数 INTEGER NOT NULL, 击键次数 INTEGER NOT NULL, PRIMARY KEY (班级, 姓名, 按键)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS 键对水平 (班级 TEXT NOT NULL, 姓名 TEXT NOT NULL, 前键 TEXT NOT NULL, 后键 TEXT NOT NULL, 平均间隔 REAL, 错误率 REAL, 计时次数 INTEGER NOT NULL, 击键次数 INTEGER NOT NULL, PRIMARY KEY (班级, 姓名, 前键, 后键)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS 教师指定 (班级 TEXT NOT NULL PRIMARY KEY, 键对 TEXT NOT NULL);

-- With a class server: the sessions on their way to it, those it refused, what this PC
-- learned of each student's online login, and the file's own id.
CREATE TABLE IF NOT EXISTS 待上传 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 会话号 TEXT NOT NULL UNIQUE, 内容 TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS 未上传 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 会话号 TEXT NOT NULL UNIQUE, 内容 TEXT NOT NULL, 原因 TEXT NOT NULL, 时间 TEXT);
CREATE TABLE IF NOT EXISTS 离线登录 (班级 TEXT NOT NULL, 姓名 TEXT NOT NULL, 盐 TEXT NOT NULL, 轮数 INTEGER NOT NULL, 校验 TEXT NOT NULL, 许可号 INTEGER, 许可到期 TEXT, 许可 TEXT, PRIMARY KEY (班级, 姓名));
CREATE TABLE IF NOT EXISTS 本机 (编号 TEXT NOT NULL);
