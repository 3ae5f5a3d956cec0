-- Rows added by the trainers carry the address of the PC that sent them and the server's
-- time of arrival, both set by the functions that add them, so a teacher can trace a row
-- that should not be there. Rows from before stay as they were (NULL).
-- Run once, when the server's version is below 3.
ALTER TABLE 历史记录 ADD COLUMN IF NOT EXISTS 来源地址 inet;
ALTER TABLE 用户 ADD COLUMN IF NOT EXISTS 来源地址 inet;
ALTER TABLE 用户 ADD COLUMN IF NOT EXISTS 上传时间 timestamptz;
ALTER TABLE 数据块 ADD COLUMN IF NOT EXISTS 来源地址 inet;
ALTER TABLE 数据块 ADD COLUMN IF NOT EXISTS 上传时间 timestamptz;
