-- Sessions recorded while the server was away. At each online login a student is given an
-- upload grant (32 random bytes, theirs only, for two weeks): the server keeps only the key
-- made from it (its SHA-256), which is what the PC signs the sessions kept offline with, so
-- the grant itself is never stored here. A session with no usable grant waits in 待确认,
-- apart from the history, until its student, logged in, accepts or discards it; a decided
-- row stays (状态) so that the same session sent again is not asked about twice.
-- No role reads these tables: only the functions of 140_upload_functions.sql do.
-- Run once, when the server's version is below 10.
CREATE TABLE IF NOT EXISTS 上传许可 (序号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    账号 bigint NOT NULL REFERENCES 账号 (序号), 密钥 bytea NOT NULL CHECK (octet_length(密钥) = 32),
    发放时间 timestamptz NOT NULL DEFAULT now(), 到期时间 timestamptz NOT NULL, 来源地址 inet);
CREATE INDEX IF NOT EXISTS "上传许可_账号" ON 上传许可 (账号);

CREATE TABLE IF NOT EXISTS 待确认 (序号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    会话号 text NOT NULL UNIQUE, 账号 bigint NOT NULL REFERENCES 账号 (序号), 内容 text NOT NULL,
    状态 text NOT NULL DEFAULT '待确认' CHECK (状态 IN ('待确认', '已接受', '已放弃')),
    上传时间 timestamptz NOT NULL DEFAULT now(), 来源地址 inet, 决定时间 timestamptz);
CREATE INDEX IF NOT EXISTS "待确认_账号" ON 待确认 (账号) WHERE 状态 = '待确认';
