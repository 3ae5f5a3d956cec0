-- Who is calling, and the teacher's accounts: made anew on every set-up, as the owner role,
-- under the same rules as the general functions.
--
-- Who acts is the role the connection logged in as: session_user, which SET ROLE and the
-- functions that run as their owner leave as it is. An argument never says who acts.

-- The caller's account row; all NULL when the connection is no account of this database
-- (the PC's own role, the administrator) or a removed one.
CREATE FUNCTION keyvora_caller() RETURNS 账号
LANGUAGE sql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $f$
SELECT a FROM 账号 a WHERE a.角色 = session_user AND NOT a.已移除
$f$;

CREATE FUNCTION keyvora_caller_id() RETURNS bigint
LANGUAGE sql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $f$
SELECT (keyvora_caller()).序号
$f$;

-- A teacher: a teacher's account, and its role in the teachers' group.
CREATE FUNCTION keyvora_is_teacher() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $f$
SELECT coalesce((SELECT (keyvora_caller()).种类 = '教师'
                 AND pg_has_role(session_user, s.教师组, 'MEMBER') FROM keyvora_setup s WHERE s.id = 1), false)
$f$;

-- Every refusal leaves a line in the server's log with the PC's address.
CREATE FUNCTION keyvora_require_teacher() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
BEGIN
    IF NOT keyvora_is_teacher() THEN
        RAISE LOG 'keyvora: % from % on % is not a teacher', session_user,
            coalesce(host(inet_client_addr()), 'local socket'), current_database();
        RAISE EXCEPTION 'KV401' USING ERRCODE = 'KV401';
    END IF;
END $f$;

-- The names and arguments the exam store still asks by: whether the caller is a teacher; the
-- text given is not looked at.
CREATE FUNCTION keyvora_teacher_is_set() RETURNS boolean
LANGUAGE sql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
SELECT keyvora_is_teacher()
$f$;

CREATE FUNCTION keyvora_teacher_ok(given text) RETURNS boolean
LANGUAGE sql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
SELECT keyvora_is_teacher()
$f$;

-- The caller as a student who may record: a student's account, its first password changed.
CREATE FUNCTION keyvora_caller_student() RETURNS 账号
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE me 账号;
BEGIN
    me := keyvora_caller();
    IF me.序号 IS NULL OR me.种类 <> '学生' OR NOT pg_has_role(session_user,
            (SELECT 学生组 FROM keyvora_setup WHERE id = 1), 'MEMBER') THEN
        RAISE EXCEPTION 'KV434' USING ERRCODE = 'KV434';
    END IF;
    IF me.须改密码 THEN
        RAISE EXCEPTION 'KV435' USING ERRCODE = 'KV435';
    END IF;
    RETURN me;
END $f$;

-- Whether the caller must change the password the teacher handed out before anything else.
CREATE FUNCTION keyvora_must_change_password() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $f$
SELECT coalesce((keyvora_caller()).须改密码, false)
$f$;

-- What PostgreSQL keeps for a SCRAM password, made on the PC (PQencryptPasswordConn):
-- SCRAM-SHA-256$<iterations>:<salt>$<stored key>:<server key>, in base64. Anything else
-- (a password in the clear, an MD5 hash) is refused.
CREATE FUNCTION keyvora_verifier_ok(v text) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path FROM CURRENT AS $f$
SELECT v IS NOT NULL AND char_length(v) BETWEEN 100 AND 300
   AND v ~ '^SCRAM-SHA-256\$[1-9][0-9]{3,6}:[A-Za-z0-9+/]+={0,2}\$[A-Za-z0-9+/]{43}=:[A-Za-z0-9+/]{43}=$'
$f$;

-- Makes the account of a roster row that has none: its role gets the next unused number
-- (a number whose role exists on the server already, from another database or an older
-- set-up, is passed over) and the password whose verifier is given. Sessions recorded
-- under the row's 班级 and 姓名 before it had an account become the account's.
CREATE FUNCTION keyvora_student_account(user_row bigint, verifier text) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE u 用户; role_name text; prefix text; new_id bigint;
BEGIN
    PERFORM keyvora_require_teacher();
    IF NOT keyvora_verifier_ok(verifier) THEN
        RAISE EXCEPTION 'KV424' USING ERRCODE = 'KV424';
    END IF;
    SELECT * INTO u FROM 用户 WHERE rowid = user_row FOR UPDATE;
    IF NOT FOUND OR u.账号 IS NOT NULL OR u.姓名 IS NULL THEN
        RAISE EXCEPTION 'KV430' USING ERRCODE = 'KV430';
    END IF;
    SELECT 前缀 INTO STRICT prefix FROM keyvora_setup WHERE id = 1;
    LOOP
        role_name := prefix || nextval('keyvora_role_number');
        EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = role_name);
    END LOOP;
    INSERT INTO 账号 (角色, 种类, 班级, 姓名, 学号, 须改密码, 来源地址)
    VALUES (role_name, '学生', u.班级, u.姓名, u.学号, true, inet_client_addr())
    RETURNING 序号 INTO new_id;
    UPDATE 用户 SET 账号 = new_id WHERE rowid = user_row;
    UPDATE 历史记录 SET 账号 = new_id
    WHERE 账号 IS NULL AND 姓名 = u.姓名 AND coalesce(班级, '') = coalesce(u.班级, '');
    PERFORM keyvora_role_create(new_id, verifier);
    RETURN new_id;
END $f$;

-- A new student on the roster with their account, under the roster's rules of a name.
CREATE FUNCTION keyvora_student_add(p_name text, p_number text, p_class text, verifier text) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE user_row bigint;
BEGIN
    PERFORM keyvora_require_teacher();
    IF p_name IS NULL OR char_length(p_name) < 2 OR NOT keyvora_text_ok(p_name, 50)
       OR NOT keyvora_text_ok(p_number, 50) OR NOT keyvora_text_ok(p_class, 50) THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    INSERT INTO 用户 (姓名, 学号, 班级, 来源地址, 上传时间)
    VALUES (p_name, p_number, p_class, inet_client_addr(), now())
    ON CONFLICT (姓名) DO NOTHING
    RETURNING rowid INTO user_row;
    IF user_row IS NULL THEN
        RAISE EXCEPTION 'KV423' USING ERRCODE = 'KV423';
    END IF;
    RETURN keyvora_student_account(user_row, verifier);
END $f$;

-- A new first password for a student (a new slip): to be changed at the next login.
CREATE FUNCTION keyvora_student_reset(account bigint, verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
BEGIN
    PERFORM keyvora_require_teacher();
    IF NOT keyvora_verifier_ok(verifier) THEN
        RAISE EXCEPTION 'KV424' USING ERRCODE = 'KV424';
    END IF;
    UPDATE 账号 SET 须改密码 = true WHERE 序号 = account AND 种类 = '学生' AND NOT 已移除;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'KV430' USING ERRCODE = 'KV430';
    END IF;
    PERFORM keyvora_role_password(account, verifier);
END $f$;

-- Removes a student: off the roster and unable to log in. Their account row and results stay,
-- the account marked as removed, so the history still shows whose the results were.
CREATE FUNCTION keyvora_student_remove(account bigint) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
BEGIN
    PERFORM keyvora_require_teacher();
    UPDATE 账号 SET 已移除 = true WHERE 序号 = account AND 种类 = '学生' AND NOT 已移除;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'KV430' USING ERRCODE = 'KV430';
    END IF;
    DELETE FROM 用户 WHERE 账号 = account;
    PERFORM keyvora_role_disable(account);
END $f$;

-- A student's own new password, replacing the first one: the verifier made on the PC.
CREATE FUNCTION keyvora_change_my_password(verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE me 账号;
BEGIN
    me := keyvora_caller();
    IF me.序号 IS NULL OR me.种类 <> '学生' THEN
        RAISE EXCEPTION 'KV434' USING ERRCODE = 'KV434';
    END IF;
    IF NOT keyvora_verifier_ok(verifier) THEN
        RAISE EXCEPTION 'KV424' USING ERRCODE = 'KV424';
    END IF;
    PERFORM keyvora_role_password(me.序号, verifier);
    UPDATE 账号 SET 须改密码 = false WHERE 序号 = me.序号;
END $f$;

-- A teacher's account made by the set-up (keyvora-make-db --teacher), which then makes its
-- role itself; the administrator's only.
CREATE FUNCTION keyvora_teacher_account(p_name text) RETURNS text
LANGUAGE plpgsql SET search_path FROM CURRENT AS $f$
DECLARE role_name text; prefix text;
BEGIN
    IF p_name IS NULL OR char_length(p_name) < 2 OR NOT keyvora_text_ok(p_name, 50) THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    IF EXISTS (SELECT 1 FROM 账号 WHERE 种类 = '教师' AND 姓名 = p_name) THEN
        RAISE EXCEPTION 'KV423' USING ERRCODE = 'KV423';
    END IF;
    SELECT 前缀 INTO STRICT prefix FROM keyvora_setup WHERE id = 1;
    LOOP
        role_name := prefix || nextval('keyvora_role_number');
        EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = role_name);
    END LOOP;
    INSERT INTO 账号 (角色, 种类, 姓名, 须改密码, 来源地址)
    VALUES (role_name, '教师', p_name, false, inet_client_addr());
    RETURN role_name;
END $f$;

-- Who logs in as which role: the login panel's one question before anyone has logged in.
-- Role names are no secret (every role may read pg_roles).
CREATE FUNCTION keyvora_login_role(p_class text, p_name text, teacher boolean) RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $f$
SELECT 角色 FROM 账号 WHERE NOT 已移除 AND 姓名 = p_name
   AND CASE WHEN teacher THEN 种类 = '教师' ELSE 种类 = '学生' AND coalesce(班级, '') = coalesce(p_class, '') END
$f$;

-- (Dropping a policy that is not there yet, on the first set-up, is no news.)
SET LOCAL client_min_messages = warning;

-- Reads are fenced row by row: a teacher reads every class, a student their own rows.
-- (The policies' subselects are worked out once per query, not once per row.)
DROP POLICY IF EXISTS 读 ON 历史记录;
CREATE POLICY 读 ON 历史记录 FOR SELECT
    USING ((SELECT keyvora_is_teacher()) OR 账号 = (SELECT keyvora_caller_id()));
DROP POLICY IF EXISTS 读 ON 会话统计;
CREATE POLICY 读 ON 会话统计 FOR SELECT
    USING ((SELECT keyvora_is_teacher()) OR EXISTS (SELECT 1 FROM 历史记录 h WHERE h.rowid = 历史序号));
DROP POLICY IF EXISTS 读 ON 按键统计;
CREATE POLICY 读 ON 按键统计 FOR SELECT
    USING ((SELECT keyvora_is_teacher()) OR EXISTS (SELECT 1 FROM 历史记录 h WHERE h.rowid = 历史序号));
-- A student's key and pair measures are rewritten by the student's own trainer.
DROP POLICY IF EXISTS 本人 ON 按键水平;
CREATE POLICY 本人 ON 按键水平
    USING ((SELECT keyvora_is_teacher()) OR (姓名 = (SELECT (keyvora_caller()).姓名)
           AND coalesce(班级, '') = (SELECT coalesce((keyvora_caller()).班级, ''))))
    WITH CHECK (姓名 = (SELECT (keyvora_caller_student()).姓名)
           AND coalesce(班级, '') = (SELECT coalesce((keyvora_caller_student()).班级, '')));
DROP POLICY IF EXISTS 本人 ON 键对水平;
CREATE POLICY 本人 ON 键对水平
    USING ((SELECT keyvora_is_teacher()) OR (姓名 = (SELECT (keyvora_caller()).姓名)
           AND coalesce(班级, '') = (SELECT coalesce((keyvora_caller()).班级, ''))))
    WITH CHECK (姓名 = (SELECT (keyvora_caller_student()).姓名)
           AND coalesce(班级, '') = (SELECT coalesce((keyvora_caller_student()).班级, '')));
