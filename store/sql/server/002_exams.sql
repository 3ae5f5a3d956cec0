-- Exams and their entries. The trainers' role reads them; every change goes through the
-- functions, which check the teacher password, the exam's class, its attempts and the clock.
-- Run once, when the server's version is below 2.
CREATE TABLE IF NOT EXISTS 考试 (序号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    名称 text NOT NULL, 班级 text NOT NULL, 练习 text NOT NULL, 范围 text, 整数位数 integer,
    小数位数 integer, 分钟 integer NOT NULL CHECK (分钟 BETWEEN 1 AND 600), 数据块 text,
    游戏模式 integer, 关数 integer, 次数 integer NOT NULL CHECK (次数 BETWEEN 1 AND 100),
    优秀速度 bigint, 优秀正确率 double precision, 良好速度 bigint, 良好正确率 double precision,
    及格速度 bigint, 及格正确率 double precision, 状态 integer NOT NULL DEFAULT 0,
    开考时间 timestamptz, 结束时间 timestamptz);

CREATE TABLE IF NOT EXISTS 考试成绩 (考试序号 bigint NOT NULL REFERENCES 考试 (序号),
    班级 text NOT NULL, 姓名 text NOT NULL, 次数 integer NOT NULL, 会话号 text UNIQUE,
    开始时间 timestamptz NOT NULL, 交卷时间 timestamptz, 击键数 bigint, 错键数 bigint,
    练习秒数 double precision, 成绩 double precision, PRIMARY KEY (考试序号, 姓名, 次数));
