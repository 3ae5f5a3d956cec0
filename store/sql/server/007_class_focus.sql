-- The pairs a teacher chose for a class, around which the range 教师指定 makes its figures,
-- as "4-7 8-Enter". Run once, when the server's version is below 7.
CREATE TABLE IF NOT EXISTS 教师指定 (班级 text NOT NULL PRIMARY KEY, 键对 text NOT NULL);
