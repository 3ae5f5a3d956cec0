-- Hand-ins that came late or were refused, so the teacher sees them: a hand-in taken after the
-- exam was closed (within the grace time) is marked 迟交 on its row; a refused one is kept in
-- 考试未收 with its reason (a KV4xx code) and the figures the trainer sent.
-- Run once, when the server's version is below 9.
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 迟交 boolean NOT NULL DEFAULT false;
CREATE TABLE IF NOT EXISTS 考试未收 (序号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    考试序号 bigint NOT NULL REFERENCES 考试 (序号), 姓名 text NOT NULL, 次数 integer NOT NULL,
    会话号 text, 原因 text NOT NULL, 时间 timestamptz NOT NULL DEFAULT now(), 击键数 bigint,
    错键数 bigint, 练习秒数 double precision, 成绩 double precision);
CREATE INDEX IF NOT EXISTS 考试未收_考试 ON 考试未收 (考试序号, 姓名, 次数);
