-- Each student and each teacher logs in as a role of their own. 账号 maps a role (named
-- "kv_<database>_<n>", n never used twice) to the roster's 班级, 姓名 and 学号; a removed
-- student keeps their account row (marked) and their results, and their role can no longer
-- log in. keyvora_setup holds the names of this database's roles, written by every set-up.
-- Run once, when the server's version is below 6.
CREATE TABLE IF NOT EXISTS keyvora_setup (id integer PRIMARY KEY CHECK (id = 1),
    前缀 text NOT NULL, 学生组 text NOT NULL, 教师组 text NOT NULL, 应用角色 text NOT NULL,
    账号角色 text NOT NULL);

CREATE TABLE IF NOT EXISTS 账号 (序号 bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    角色 text NOT NULL UNIQUE, 种类 text NOT NULL CHECK (种类 IN ('学生', '教师')),
    班级 text, 姓名 text NOT NULL, 学号 text,
    须改密码 boolean NOT NULL DEFAULT true, 已移除 boolean NOT NULL DEFAULT false,
    建立时间 timestamptz NOT NULL DEFAULT now(), 来源地址 inet);
CREATE UNIQUE INDEX IF NOT EXISTS "账号_教师姓名" ON 账号 (姓名) WHERE 种类 = '教师';

-- The n of the role names: a sequence never hands out a number twice.
CREATE SEQUENCE IF NOT EXISTS keyvora_role_number;

-- Whose a session is, by account: a later student of the same name never sees it.
ALTER TABLE 历史记录 ADD COLUMN IF NOT EXISTS 账号 bigint;
CREATE INDEX IF NOT EXISTS "历史记录_账号" ON 历史记录 (账号);
ALTER TABLE 用户 ADD COLUMN IF NOT EXISTS 账号 bigint;

-- Reads are fenced row by row (policies in 120_accounts.sql); the owner, which the checked
-- write functions run as, is not.
ALTER TABLE 历史记录 ENABLE ROW LEVEL SECURITY;
ALTER TABLE 会话统计 ENABLE ROW LEVEL SECURITY;
ALTER TABLE 按键统计 ENABLE ROW LEVEL SECURITY;
ALTER TABLE 按键水平 ENABLE ROW LEVEL SECURITY;
ALTER TABLE 键对水平 ENABLE ROW LEVEL SECURITY;
