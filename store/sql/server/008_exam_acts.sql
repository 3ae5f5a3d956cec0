-- What a teacher did about a student's attempts of an exam, kept and shown with its results:
-- one more attempt allowed (允许重考), or an interrupted attempt voided (作废) so that it no
-- longer counts. A voided attempt keeps its row, marked, so its number is never given again.
-- Run once, when the server's version is below 8.
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 作废 boolean NOT NULL DEFAULT false;
CREATE TABLE IF NOT EXISTS 考试操作 (序号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    考试序号 bigint NOT NULL REFERENCES 考试 (序号), 姓名 text NOT NULL, 操作 text NOT NULL,
    次数 integer, 时间 timestamptz NOT NULL DEFAULT now());
CREATE INDEX IF NOT EXISTS 考试操作_考试 ON 考试操作 (考试序号, 姓名);
