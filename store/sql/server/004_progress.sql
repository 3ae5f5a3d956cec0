-- A running attempt's latest progress, kept on its row: the live boards are told only the
-- exam's number and read the rows, so a notification anyone can send changes nothing they show.
-- Run once, when the server's version is below 4.
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 进度序号 integer;
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 进度完成 boolean;
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 进度击键 bigint;
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 进度错键 bigint;
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 进度秒数 double precision;
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 剩余秒数 double precision;
ALTER TABLE 考试成绩 ADD COLUMN IF NOT EXISTS 进度成绩 double precision;
