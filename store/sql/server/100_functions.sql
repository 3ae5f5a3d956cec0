-- The server's functions, made anew on every set-up (the set-up first drops the program's
-- functions of the older version, so no old signature stays callable).
--
-- The set-up runs this file as the tables' owner role with search_path set to
-- "<the program's schema>, pg_temp": `SET search_path FROM CURRENT` takes exactly that, so
-- every function finds the program's own tables and functions and never a temporary table or
-- view of the caller's (pg_temp is searched last, and for functions never).
--
-- A refusal raises only its code (KV4xx, also as its message); the trainer words it.
--   KV401 not a teacher's login          KV410 exam already opened or closed
--   KV411 exam not running               KV412 not the student's class's exam
--   KV413 attempts used up               KV414 no such attempt
--   KV415 attempt already handed in      KV416 exam figures impossible
--   KV417 unknown exam action            KV420 a text too long or with hidden characters
--   KV421 session figures impossible     KV422 block refused or not rewritable
--   KV423 name taken                     KV424 not a password verifier
--   KV430 not an account of this database's students (the account functions' fence)
--   KV434 not the student logged in      KV435 first password not yet changed

-- A text the roster would accept: at most `longest` characters, no control characters, line
-- breaks, direction overrides or other invisible format characters.
CREATE FUNCTION keyvora_text_ok(t text, longest integer) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path FROM CURRENT AS $f$
SELECT t IS NULL OR (char_length(t) <= longest AND t !~
    '[\x01-\x1f\x7f-\x9f\u00ad\u0600-\u0605\u061c\u06dd\u070f\u180e\u200b-\u200f\u2028-\u202e\u2060-\u2064\u2066-\u206f\ufeff\ufff9-\ufffb\U000110bd\U0001d173-\U0001d17a\U000e0001\U000e0020-\U000e007f]')
$f$;

-- A number a trainer can have measured: not NaN, not infinite.
CREATE FUNCTION keyvora_finite(x double precision) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path FROM CURRENT AS $f$
SELECT x IS NULL OR x NOT IN ('NaN'::double precision, 'Infinity'::double precision, '-Infinity'::double precision)
$f$;

-- The teacher is the role this connection logged in as (keyvora_require_teacher, in
-- 120_accounts.sql); no password travels as an argument. This keeps the name and argument
-- the exam functions still call it by: the text given is not looked at.
CREATE FUNCTION keyvora_check_teacher(given text) RETURNS void
LANGUAGE plpgsql SET search_path FROM CURRENT AS $f$
BEGIN
    PERFORM keyvora_require_teacher();
END $f$;

-- Clears every class's history: teachers only.
CREATE FUNCTION keyvora_clear_history() RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE n integer;
BEGIN
    PERFORM keyvora_require_teacher();
    -- The key and pair measures were made from the sessions and go with them.
    DELETE FROM 按键水平;
    DELETE FROM 键对水平;
    DELETE FROM 按键统计;
    DELETE FROM 会话统计;
    DELETE FROM 历史记录;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END $f$;

-- A finished session with its figures, kept once under the PC's id for it; false when the
-- server holds that id already. The row's key and time of arrival are the server's.
-- Figures: a person types at most about 20 keys a second; a session lasts under a day.
-- `account`: whose it is (NULL for a session copied from a practice file of a student with no
-- account yet; it becomes theirs when the account is made).
CREATE FUNCTION keyvora_insert_session(account bigint, session_id text, p_class text, p_name text, p_drill text, p_module text,
    p_range text, p_difficulty text, p_int integer, p_dec integer, p_recorded text, p_duration text,
    p_right integer, p_wrong integer, p_score double precision,
    keystrokes bigint, wrong_keys bigint, seconds double precision, per_hour double precision,
    accuracy double precision, key_names text[], key_pressed bigint[], key_wrong bigint[])
RETURNS boolean
LANGUAGE plpgsql SET search_path FROM CURRENT AS $f$
DECLARE row_id bigint; i integer;
BEGIN
    IF session_id IS NULL OR session_id = '' OR NOT keyvora_text_ok(session_id, 100)
       OR NOT keyvora_text_ok(p_class, 50) OR NOT keyvora_text_ok(p_name, 50)
       OR NOT keyvora_text_ok(p_drill, 100) OR NOT keyvora_text_ok(p_module, 100)
       OR NOT keyvora_text_ok(p_range, 100) OR NOT keyvora_text_ok(p_difficulty, 100)
       OR NOT keyvora_text_ok(p_recorded, 100) OR NOT keyvora_text_ok(p_duration, 100) THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    IF p_int NOT BETWEEN 0 AND 30 OR p_dec NOT BETWEEN 0 AND 30 OR p_right NOT BETWEEN 0 AND 1000000
       OR p_wrong NOT BETWEEN 0 AND 1000000 OR NOT keyvora_finite(p_score) OR abs(p_score) > 1e9 THEN
        RAISE EXCEPTION 'KV421' USING ERRCODE = 'KV421';
    END IF;
    IF keystrokes IS NOT NULL THEN
        IF keystrokes < 0 OR wrong_keys IS NULL OR wrong_keys NOT BETWEEN 0 AND keystrokes
           OR seconds IS NULL OR NOT keyvora_finite(seconds) OR seconds NOT BETWEEN 0 AND 86400
           OR keystrokes > 20 * seconds + 20
           OR NOT keyvora_finite(per_hour) OR per_hour NOT BETWEEN 0 AND 72000
           OR NOT keyvora_finite(accuracy) OR accuracy NOT BETWEEN 0 AND 100
           OR cardinality(key_names) IS DISTINCT FROM cardinality(key_pressed)
           OR cardinality(key_names) IS DISTINCT FROM cardinality(key_wrong)
           OR cardinality(key_names) > 64 THEN
            RAISE EXCEPTION 'KV421' USING ERRCODE = 'KV421';
        END IF;
        FOR i IN 1 .. coalesce(cardinality(key_names), 0) LOOP
            IF key_names[i] IS NULL OR NOT keyvora_text_ok(key_names[i], 10) THEN
                RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
            END IF;
            IF key_pressed[i] IS NULL OR key_pressed[i] NOT BETWEEN 1 AND keystrokes
               OR key_wrong[i] IS NULL OR key_wrong[i] NOT BETWEEN 0 AND key_pressed[i] THEN
                RAISE EXCEPTION 'KV421' USING ERRCODE = 'KV421';
            END IF;
        END LOOP;
    END IF;
    INSERT INTO 历史记录 (会话号, 班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数, 小数位数,
                          记录时间, 持续时间, 对, 错, 成绩, 上传时间, 来源地址, 账号)
    VALUES (session_id, p_class, p_name, p_drill, p_module, p_range, p_difficulty, p_int, p_dec,
            p_recorded, p_duration, p_right, p_wrong, p_score, now(), inet_client_addr(), account)
    ON CONFLICT (会话号) DO NOTHING
    RETURNING rowid INTO row_id;
    IF row_id IS NULL THEN
        RETURN false;
    END IF;
    IF keystrokes IS NOT NULL THEN
        INSERT INTO 会话统计 (历史序号, 击键数, 错键数, 练习秒数, 每小时击键, 正确率)
        VALUES (row_id, keystrokes, wrong_keys, seconds, per_hour, accuracy);
        INSERT INTO 按键统计 (历史序号, 按键, 击键数, 错误数)
        SELECT row_id, k.name, k.pressed, k.wrong FROM unnest(key_names, key_pressed, key_wrong) AS k (name, pressed, wrong);
    END IF;
    RETURN true;
END $f$;

-- A session of the student logged in on this connection. One kept for someone else (another
-- student's, left in this PC's outbox) is refused, not taken as theirs; a text no one could
-- have is refused as such first.
CREATE FUNCTION keyvora_add_session(session_id text, p_class text, p_name text, p_drill text, p_module text,
    p_range text, p_difficulty text, p_int integer, p_dec integer, p_recorded text, p_duration text,
    p_right integer, p_wrong integer, p_score double precision,
    keystrokes bigint, wrong_keys bigint, seconds double precision, per_hour double precision,
    accuracy double precision, key_names text[], key_pressed bigint[], key_wrong bigint[])
RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE me 账号;
BEGIN
    me := keyvora_caller_student();
    IF keyvora_text_ok(p_name, 50) AND keyvora_text_ok(p_class, 50)
       AND (p_name IS DISTINCT FROM me.姓名 OR coalesce(p_class, '') <> coalesce(me.班级, '')) THEN
        RAISE EXCEPTION 'KV434' USING ERRCODE = 'KV434';
    END IF;
    RETURN keyvora_insert_session(me.序号, session_id, p_class, p_name, p_drill, p_module, p_range,
        p_difficulty, p_int, p_dec, p_recorded, p_duration, p_right, p_wrong, p_score, keystrokes, wrong_keys, seconds,
        per_hour, accuracy, key_names, key_pressed, key_wrong);
END $f$;

-- A session copied from a practice file by the set-up (keyvora-make-db --server-from, as the
-- owner): the account of that 班级 and 姓名 when there is one. Granted to no one.
CREATE FUNCTION keyvora_copy_session(session_id text, p_class text, p_name text, p_drill text, p_module text,
    p_range text, p_difficulty text, p_int integer, p_dec integer, p_recorded text, p_duration text,
    p_right integer, p_wrong integer, p_score double precision,
    keystrokes bigint, wrong_keys bigint, seconds double precision, per_hour double precision,
    accuracy double precision, key_names text[], key_pressed bigint[], key_wrong bigint[])
RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
BEGIN
    RETURN keyvora_insert_session((SELECT 序号 FROM 账号 WHERE 种类 = '学生' AND NOT 已移除 AND 姓名 = p_name
                                   AND coalesce(班级, '') = coalesce(p_class, '')), session_id, p_class, p_name, p_drill, p_module, p_range,
        p_difficulty, p_int, p_dec, p_recorded, p_duration, p_right, p_wrong, p_score, keystrokes, wrong_keys, seconds,
        per_hour, accuracy, key_names, key_pressed, key_wrong);
END $f$;

-- A new data block. Once written it is never rewritten by the trainers: a changed block is
-- a new one.
CREATE FUNCTION keyvora_add_block(p_title text, p_figures text, p_password text, p_created text,
    p_decimals integer, p_integers integer, p_count integer) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE id bigint;
BEGIN
    IF NOT keyvora_text_ok(p_title, 100) OR NOT keyvora_text_ok(p_password, 100)
       OR NOT keyvora_text_ok(p_created, 30) THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    IF p_figures IS NULL OR char_length(p_figures) > 1000000 OR p_figures !~ '^[-+0-9. \t\r\n]*$'
       OR p_decimals NOT BETWEEN 0 AND 30 OR p_integers NOT BETWEEN 0 AND 30
       OR p_count NOT BETWEEN 0 AND 1000000 THEN
        RAISE EXCEPTION 'KV422' USING ERRCODE = 'KV422';
    END IF;
    INSERT INTO 数据块 (标题, 数据块, 密码, 生成时间, 小数位, 整数位, 个数, 上传时间, 来源地址)
    VALUES (p_title, p_figures, p_password, p_created, p_decimals, p_integers, p_count, now(), inet_client_addr())
    RETURNING 序号 INTO id;
    RETURN id;
END $f$;

CREATE FUNCTION keyvora_notify_session() RETURNS trigger
LANGUAGE plpgsql SET search_path FROM CURRENT AS $f$
BEGIN
    PERFORM pg_notify('keyvora_session', COALESCE(NEW.班级, ''));
    RETURN NEW;
END $f$;

CREATE OR REPLACE TRIGGER keyvora_session_recorded AFTER INSERT ON 历史记录
FOR EACH ROW EXECUTE FUNCTION keyvora_notify_session();

