-- Each student's smoothed time and error share per key and per ordered pair of keys, from
-- which 针对练习 picks its focus. Blended in once per session as the session reaches the
-- server. Run once, when the server's version is below 5.
CREATE TABLE IF NOT EXISTS 按键水平 (班级 text NOT NULL, 姓名 text NOT NULL, 按键 text NOT NULL,
    平均间隔 double precision, 错误率 double precision, 计时次数 bigint NOT NULL,
    击键次数 bigint NOT NULL, PRIMARY KEY (班级, 姓名, 按键));
CREATE TABLE IF NOT EXISTS 键对水平 (班级 text NOT NULL, 姓名 text NOT NULL, 前键 text NOT NULL,
    后键 text NOT NULL, 平均间隔 double precision, 错误率 double precision, 计时次数 bigint NOT NULL,
    击键次数 bigint NOT NULL, PRIMARY KEY (班级, 姓名, 前键, 后键));
