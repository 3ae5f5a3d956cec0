-- Upload grants and the sessions kept offline (010_upload_grants.sql), made anew on every
-- set-up under the rules of 100_functions.sql.
--
-- A kept session travels as one message: the JSON array of keyvora_insert_session's
-- arguments after the account, [会话号, 班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数,
-- 小数位数, 记录时间, 持续时间, 对, 错, 成绩, 击键数, 错键数, 练习秒数, 每小时击键, 正确率,
-- [按键…], [击键数…], [错误数…]], exactly as the PC signed it.
--   KV440 grant unknown, or the signature wrong   KV441 grant expired
--   KV442 no student of that 班级 and 姓名          KV443 too many sessions wait for that student
--   KV444 no such session waiting for the caller
-- (KV434 as ever: the session is not the grant's student's.)

-- HMAC-SHA256 (RFC 2104) with the built-in sha256(): no extension needed.
CREATE FUNCTION keyvora_hmac(k bytea, msg bytea) RETURNS bytea
LANGUAGE plpgsql IMMUTABLE STRICT SET search_path FROM CURRENT AS $f$
DECLARE inner_pad bytea; outer_pad bytea; i integer;
BEGIN
    IF octet_length(k) > 64 THEN
        k := sha256(k);
    END IF;
    k := k || decode(repeat('00', 64 - octet_length(k)), 'hex');
    inner_pad := k;
    outer_pad := k;
    FOR i IN 0 .. 63 LOOP
        inner_pad := set_byte(inner_pad, i, get_byte(k, i) # 54);
        outer_pad := set_byte(outer_pad, i, get_byte(k, i) # 92);
    END LOOP;
    RETURN sha256(outer_pad || sha256(inner_pad || msg));
END $f$;

-- A new grant for the student logged in on this connection: its number, the grant and when it
-- ends. Their grants that have ended are dropped; a student keeps at most 20 (one per PC they
-- use, about), the oldest going first.
CREATE FUNCTION keyvora_upload_grant(OUT grant_id bigint, OUT grant_key bytea, OUT expires timestamptz)
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE me 账号;
BEGIN
    me := keyvora_caller_student();
    DELETE FROM 上传许可 WHERE 账号 = me.序号 AND 到期时间 <= now();
    DELETE FROM 上传许可 WHERE 序号 IN (SELECT 序号 FROM 上传许可 WHERE 账号 = me.序号
                                          ORDER BY 序号 DESC OFFSET 19);
    -- 32 bytes from the server's strong random source (gen_random_uuid's 122 random bits,
    -- twice over, hashed).
    grant_key := sha256(convert_to(gen_random_uuid()::text || gen_random_uuid()::text || gen_random_uuid()::text, 'UTF8'));
    expires := now() + interval '14 days';
    INSERT INTO 上传许可 (账号, 密钥, 到期时间, 来源地址)
    VALUES (me.序号, sha256(grant_key), expires, inet_client_addr())
    RETURNING 序号 INTO grant_id;
END $f$;

-- A message as the JSON array of its 22 parts; KV420 for anything else. Not granted to anyone.
CREATE FUNCTION keyvora_message_array(message text) RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE SET search_path FROM CURRENT AS $f$
DECLARE a jsonb;
BEGIN
    IF message IS NULL OR char_length(message) > 20000 THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    BEGIN
        a := message::jsonb;
    EXCEPTION WHEN invalid_text_representation THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END;
    IF jsonb_typeof(a) <> 'array' OR jsonb_array_length(a) <> 22 THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    RETURN a;
END
$f$;

-- Records the session of a message as the account's, under keyvora_insert_session's checks;
-- the message must name that account's 班级 and 姓名 (KV434 otherwise). Not granted to anyone.
CREATE FUNCTION keyvora_insert_message(account bigint, message text) RETURNS boolean
LANGUAGE plpgsql SET search_path FROM CURRENT AS $f$
DECLARE a jsonb; who 账号;
BEGIN
    a := keyvora_message_array(message);
    IF jsonb_typeof(a -> 19) NOT IN ('array', 'null') OR jsonb_typeof(a -> 20) NOT IN ('array', 'null')
       OR jsonb_typeof(a -> 21) NOT IN ('array', 'null') THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    SELECT * INTO who FROM 账号 WHERE 序号 = account AND 种类 = '学生' AND NOT 已移除;
    IF NOT FOUND OR a ->> 2 IS DISTINCT FROM who.姓名 OR coalesce(a ->> 1, '') <> coalesce(who.班级, '') THEN
        RAISE EXCEPTION 'KV434' USING ERRCODE = 'KV434';
    END IF;
    BEGIN
        RETURN keyvora_insert_session(account, a ->> 0, who.班级, who.姓名, a ->> 3, a ->> 4, a ->> 5, a ->> 6,
            (a ->> 7)::integer, (a ->> 8)::integer, a ->> 9, a ->> 10, (a ->> 11)::integer, (a ->> 12)::integer,
            (a ->> 13)::double precision, (a ->> 14)::bigint, (a ->> 15)::bigint, (a ->> 16)::double precision,
            (a ->> 17)::double precision, (a ->> 18)::double precision,
            ARRAY(SELECT jsonb_array_elements_text(coalesce(a -> 19, '[]'))),
            ARRAY(SELECT jsonb_array_elements_text(coalesce(a -> 20, '[]')))::bigint[],
            ARRAY(SELECT jsonb_array_elements_text(coalesce(a -> 21, '[]')))::bigint[]);
    EXCEPTION WHEN invalid_text_representation OR numeric_value_out_of_range THEN
        RAISE EXCEPTION 'KV421' USING ERRCODE = 'KV421';
    END;
END $f$;

-- A session kept offline and signed with an upload grant: taken as the grant's student's, on
-- any connection (the signature, not the connection, says whose it is; the PC's own role may
-- call this). False when the server holds that session already.
CREATE FUNCTION keyvora_upload_session(grant_id bigint, message text, mac bytea) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE g 上传许可;
BEGIN
    IF grant_id IS NULL OR message IS NULL OR char_length(message) > 20000 OR mac IS NULL
       OR octet_length(mac) <> 32 THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    SELECT * INTO g FROM 上传许可 WHERE 序号 = grant_id;
    IF NOT FOUND OR mac <> keyvora_hmac(g.密钥, convert_to(message, 'UTF8')) THEN
        RAISE LOG 'keyvora: % from % on % sent a session with a wrong upload grant', session_user,
            coalesce(host(inet_client_addr()), 'local socket'), current_database();
        RAISE EXCEPTION 'KV440' USING ERRCODE = 'KV440';
    END IF;
    IF g.到期时间 <= now() THEN
        RAISE EXCEPTION 'KV441' USING ERRCODE = 'KV441';
    END IF;
    BEGIN
        RETURN keyvora_insert_message(g.账号, message);
    EXCEPTION WHEN SQLSTATE 'KV434' THEN
        -- another student's session: this grant cannot carry it
        RAISE EXCEPTION 'KV440' USING ERRCODE = 'KV440';
    END;
END $f$;

-- A session kept offline with no usable grant: it waits for the student of its 班级 and 姓名
-- to accept it. False when it is in the history already or has come before.
CREATE FUNCTION keyvora_upload_pending(message text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE a jsonb; account bigint; row_id bigint;
BEGIN
    a := keyvora_message_array(message);
    IF jsonb_typeof(a -> 0) <> 'string'
       OR a ->> 0 = '' OR NOT keyvora_text_ok(a ->> 0, 100) THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    SELECT 序号 INTO account FROM 账号 WHERE 种类 = '学生' AND NOT 已移除 AND 姓名 = a ->> 2
       AND coalesce(班级, '') = coalesce(a ->> 1, '');
    IF account IS NULL THEN
        RAISE EXCEPTION 'KV442' USING ERRCODE = 'KV442';
    END IF;
    IF EXISTS (SELECT 1 FROM 历史记录 WHERE 会话号 = a ->> 0) THEN
        RETURN false;
    END IF;
    -- Anyone with a PC's credential can send these: a bound keeps one student's list readable.
    IF (SELECT count(*) FROM 待确认 WHERE 账号 = account AND 状态 = '待确认') >= 500 THEN
        RAISE EXCEPTION 'KV443' USING ERRCODE = 'KV443';
    END IF;
    INSERT INTO 待确认 (会话号, 账号, 内容, 来源地址) VALUES (a ->> 0, account, message, inet_client_addr())
    ON CONFLICT (会话号) DO NOTHING
    RETURNING 序号 INTO row_id;
    RETURN row_id IS NOT NULL;
END $f$;

-- The caller's sessions waiting to be accepted, oldest first.
CREATE FUNCTION keyvora_pending_mine() RETURNS TABLE (pending_id bigint, message text, uploaded timestamptz)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE me 账号;
BEGIN
    me := keyvora_caller_student();
    RETURN QUERY SELECT p.序号, p.内容, p.上传时间 FROM 待确认 p
                 WHERE p.账号 = me.序号 AND p.状态 = '待确认' ORDER BY p.序号;
END $f$;

-- The caller accepts (into their history) or discards one of their waiting sessions, once.
-- True when the history took it; a session the history refuses (a figure or text it does not
-- take) is discarded instead.
CREATE FUNCTION keyvora_pending_decide(pending_id bigint, accept boolean) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE me 账号; p 待确认; taken boolean := false;
BEGIN
    me := keyvora_caller_student();
    IF pending_id IS NULL OR accept IS NULL THEN
        RAISE EXCEPTION 'KV444' USING ERRCODE = 'KV444';
    END IF;
    SELECT * INTO p FROM 待确认 WHERE 序号 = pending_id AND 账号 = me.序号 AND 状态 = '待确认' FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'KV444' USING ERRCODE = 'KV444';
    END IF;
    IF accept THEN
        BEGIN
            taken := keyvora_insert_message(me.序号, p.内容);
        EXCEPTION WHEN SQLSTATE 'KV420' OR SQLSTATE 'KV421' OR SQLSTATE 'KV434' THEN
            taken := false;
        END;
    END IF;
    UPDATE 待确认 SET 状态 = CASE WHEN taken THEN '已接受' ELSE '已放弃' END, 决定时间 = now()
    WHERE 序号 = pending_id;
    RETURN taken;
END $f$;
