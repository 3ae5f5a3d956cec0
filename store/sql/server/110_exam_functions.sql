-- The exam functions, made anew on every set-up after the general ones (100_functions.sql),
-- under the same rules: run as the owner role, search path pinned with pg_temp last, a
-- refusal raised as its KV4xx code only. Besides the codes listed there: KV418 a hand-in
-- claiming more time than the server saw, KV419 a hand-in of an attempt the teacher voided,
-- KV41A a void of an attempt that was not interrupted, KV41B a hand-in more than 30 minutes
-- after the close.

-- A student takes part in an exam only as themselves: the name (and class) a trainer passes
-- must be those of the connection's own account. A teacher's login may act for any student.
CREATE FUNCTION keyvora_exam_actor_check(p_class text, p_name text) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE me 账号;
BEGIN
    IF keyvora_is_teacher() THEN
        RETURN;
    END IF;
    me := keyvora_caller_student();
    IF p_name IS DISTINCT FROM me.姓名 OR (p_class IS NOT NULL AND p_class IS DISTINCT FROM coalesce(me.班级, '')) THEN
        RAISE LOG 'keyvora: % from % on % acted in an exam as another student', session_user,
            coalesce(host(inet_client_addr()), 'local socket'), current_database();
        RAISE EXCEPTION 'KV434' USING ERRCODE = 'KV434';
    END IF;
END $f$;

-- The exam functions wait at most a second for a lock: a trainer that holds one (a
-- transaction left open) makes the others fail as busy rather than wait for it.
CREATE FUNCTION keyvora_exam_save(teacher_password text, exam_id bigint, p_name text, p_class text,
    p_drill text, p_range text, p_int integer, p_dec integer, p_minutes integer, p_block text,
    p_mode integer, p_level integer, p_attempts integer, k1 bigint, a1 double precision, k2 bigint,
    a2 double precision, k3 bigint, a3 double precision) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT SET lock_timeout = '1s' AS $f$
DECLARE id bigint;
BEGIN
    PERFORM keyvora_check_teacher(teacher_password);
    IF exam_id = 0 THEN
        INSERT INTO 考试 (名称, 班级, 练习, 范围, 整数位数, 小数位数, 分钟, 数据块, 游戏模式, 关数, 次数,
                         优秀速度, 优秀正确率, 良好速度, 良好正确率, 及格速度, 及格正确率)
        VALUES (p_name, p_class, p_drill, p_range, p_int, p_dec, p_minutes, p_block, p_mode, p_level,
                p_attempts, k1, a1, k2, a2, k3, a3)
        RETURNING 序号 INTO id;
        RETURN id;
    END IF;
    UPDATE 考试 SET 名称 = p_name, 班级 = p_class, 练习 = p_drill, 范围 = p_range, 整数位数 = p_int,
        小数位数 = p_dec, 分钟 = p_minutes, 数据块 = p_block, 游戏模式 = p_mode, 关数 = p_level,
        次数 = p_attempts, 优秀速度 = k1, 优秀正确率 = a1, 良好速度 = k2, 良好正确率 = a2,
        及格速度 = k3, 及格正确率 = a3
    WHERE 序号 = exam_id AND 状态 = 0;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'KV410' USING ERRCODE = 'KV410';
    END IF;
    RETURN exam_id;
END $f$;

CREATE FUNCTION keyvora_exam_action(teacher_password text, exam_id bigint, action text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT SET lock_timeout = '1s' AS $f$
BEGIN
    PERFORM keyvora_check_teacher(teacher_password);
    IF action = 'delete' THEN
        DELETE FROM 考试 WHERE 序号 = exam_id AND 状态 = 0;
    ELSIF action = 'open' THEN
        UPDATE 考试 SET 状态 = 1, 开考时间 = now() WHERE 序号 = exam_id AND 状态 = 0;
    ELSIF action = 'close' THEN
        UPDATE 考试 SET 状态 = 2, 结束时间 = now() WHERE 序号 = exam_id AND 状态 = 1;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'KV411' USING ERRCODE = 'KV411';
        END IF;
    ELSE
        RAISE EXCEPTION 'KV417' USING ERRCODE = 'KV417';
    END IF;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'KV410' USING ERRCODE = 'KV410';
    END IF;
    PERFORM pg_notify('keyvora_exam', exam_id::text);
END $f$;

-- Corrects the grade bands of an exam opened or closed (a draft changes through keyvora_exam_save),
-- with the teacher password: its results are graded when read, so they are graded anew.
CREATE FUNCTION keyvora_exam_bands(teacher_password text, exam_id bigint, k1 bigint, a1 double precision,
    k2 bigint, a2 double precision, k3 bigint, a3 double precision) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT SET lock_timeout = '1s' AS $f$
BEGIN
    PERFORM keyvora_check_teacher(teacher_password);
    IF k1 IS NULL OR k2 IS NULL OR k3 IS NULL OR a1 IS NULL OR a2 IS NULL OR a3 IS NULL
       OR k1 NOT BETWEEN 0 AND 99999 OR k2 NOT BETWEEN 0 AND 99999 OR k3 NOT BETWEEN 0 AND 99999
       OR NOT keyvora_finite(a1) OR NOT keyvora_finite(a2) OR NOT keyvora_finite(a3)
       OR a1 NOT BETWEEN 0 AND 100 OR a2 NOT BETWEEN 0 AND 100 OR a3 NOT BETWEEN 0 AND 100
       OR k1 < k2 OR k2 < k3 OR a1 < a2 OR a2 < a3 OR (k1 = k2 AND a1 = a2) OR (k2 = k3 AND a2 = a3) THEN
        RAISE EXCEPTION 'KV425' USING ERRCODE = 'KV425';
    END IF;
    UPDATE 考试 SET 优秀速度 = k1, 优秀正确率 = a1, 良好速度 = k2, 良好正确率 = a2, 及格速度 = k3, 及格正确率 = a3
    WHERE 序号 = exam_id AND 状态 <> 0;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'KV41C' USING ERRCODE = 'KV41C';
    END IF;
    PERFORM pg_notify('keyvora_exam', exam_id::text);
END $f$;

-- The class is the student's own on the roster, not the one the trainer claims. One
-- student's begins are taken one at a time (a lock on the exam and the name, not on the
-- exam's row), so two trainers of one student cannot both take the last attempt, and a
-- trainer that stops half-way holds up no one else.
CREATE FUNCTION keyvora_exam_begin(exam_id bigint, p_class text, p_name text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT SET lock_timeout = '1s' AS $f$
DECLARE e 考试%ROWTYPE; taken integer; last integer; extra integer;
BEGIN
    PERFORM keyvora_exam_actor_check(p_class, p_name);
    SELECT * INTO e FROM 考试 WHERE 序号 = exam_id;
    IF NOT FOUND OR e.状态 <> 1 THEN
        RAISE EXCEPTION 'KV411' USING ERRCODE = 'KV411';
    END IF;
    IF e.班级 <> p_class OR NOT EXISTS (SELECT 1 FROM 用户 WHERE 姓名 = p_name AND COALESCE(班级, '') = e.班级) THEN
        RAISE EXCEPTION 'KV412' USING ERRCODE = 'KV412';
    END IF;
    PERFORM pg_advisory_xact_lock(hashtextextended(exam_id::text || E'\n' || p_name, 0));
    -- A voided attempt does not count, and each retake the teacher allowed is one more.
    SELECT count(*) FILTER (WHERE NOT 作废), coalesce(max(次数), 0) INTO taken, last
    FROM 考试成绩 WHERE 考试序号 = exam_id AND 姓名 = p_name;
    SELECT count(*) INTO extra FROM 考试操作 WHERE 考试序号 = exam_id AND 姓名 = p_name AND 操作 = '允许重考';
    IF taken >= e.次数 + extra THEN
        RAISE EXCEPTION 'KV413' USING ERRCODE = 'KV413';
    END IF;
    INSERT INTO 考试成绩 (考试序号, 班级, 姓名, 次数, 开始时间) VALUES (exam_id, e.班级, p_name, last + 1, now());
    PERFORM pg_notify('keyvora_exam', exam_id::text);
    RETURN last + 1;
END $f$;

-- A hand-in kept while the server was away arrives late: it is taken when its attempt was
-- begun in time (an attempt is begun only while the exam is open) and it arrives at most 30
-- minutes after the close, marked 迟交 when after it; it ends at the latest at the attempt's
-- start and the exam's time.
-- The attempt's working time is the server's own: from its begin to this hand-in, at most the
-- exam's minutes. A trainer that claims more time than that, or more keys than anyone can
-- type in it, is refused.
-- A refusal of a begun attempt is kept in 考试未收 and returned as its code, not raised, so
-- that the record stays: 'taken', 'late' (taken after the close), 'again' (this session id is
-- held already), or KV415 (handed in already), KV416 (impossible figures), KV418 (more time
-- than the server saw), KV419 (voided), KV41B (later than the grace time). An attempt never
-- begun (KV414) is raised: nothing of it is kept.
CREATE FUNCTION keyvora_exam_hand_in(exam_id bigint, p_name text, p_attempt integer, session_id text,
    keys bigint, wrong bigint, seconds double precision, p_score double precision) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT SET lock_timeout = '1s' AS $f$
DECLARE started timestamptz; handed timestamptz; minutes integer; seen double precision; voided boolean;
    exam_state integer; closed timestamptz; refusal text;
BEGIN
    PERFORM keyvora_exam_actor_check(NULL, p_name);
    IF EXISTS (SELECT 1 FROM 考试成绩 WHERE 会话号 = session_id) THEN
        RETURN 'again';
    END IF;
    SELECT a.开始时间, a.交卷时间, e.分钟, a.作废, e.状态, e.结束时间
    INTO started, handed, minutes, voided, exam_state, closed
    FROM 考试成绩 a JOIN 考试 e ON e.序号 = a.考试序号
    WHERE a.考试序号 = exam_id AND a.姓名 = p_name AND a.次数 = p_attempt
    FOR UPDATE OF a;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'KV414' USING ERRCODE = 'KV414';
    END IF;
    seen := LEAST(GREATEST(extract(epoch FROM clock_timestamp() - started), 0), minutes * 60);
    IF session_id IS NULL OR NOT keyvora_text_ok(session_id, 100) THEN
        RAISE EXCEPTION 'KV416' USING ERRCODE = 'KV416';
    END IF;
    IF handed IS NOT NULL THEN
        refusal := 'KV415';
    ELSIF voided THEN
        refusal := 'KV419';
    ELSIF keys IS NULL OR wrong IS NULL OR seconds IS NULL OR keys < 0 OR wrong < 0 OR wrong > keys
       OR NOT keyvora_finite(seconds) OR seconds < 0
       OR NOT keyvora_finite(p_score) OR abs(p_score) > 1e9 THEN
        refusal := 'KV416';
    -- Two seconds for the begin's answer on its way and the trainer's clock beside the server's.
    ELSIF seconds > seen + 2 THEN
        refusal := 'KV418';
    ELSIF keys > 20 * seen + 20 THEN
        refusal := 'KV416';
    ELSIF exam_state = 2 AND now() > closed + interval '30 minutes' THEN
        refusal := 'KV41B';
    END IF;
    IF refusal IS NOT NULL THEN
        INSERT INTO 考试未收 (考试序号, 姓名, 次数, 会话号, 原因, 击键数, 错键数, 练习秒数, 成绩)
        VALUES (exam_id, p_name, p_attempt, session_id, refusal,
                CASE WHEN keys BETWEEN 0 AND 1e12 THEN keys END, CASE WHEN wrong BETWEEN 0 AND 1e12 THEN wrong END,
                CASE WHEN keyvora_finite(seconds) AND abs(seconds) < 1e9 THEN seconds END,
                CASE WHEN keyvora_finite(p_score) AND abs(p_score) <= 1e9 THEN p_score END);
        PERFORM pg_notify('keyvora_exam', exam_id::text);
        RETURN refusal;
    END IF;
    UPDATE 考试成绩 SET 会话号 = session_id,
        交卷时间 = LEAST(now(), started + make_interval(mins => minutes + 1)),
        击键数 = keys, 错键数 = wrong, 练习秒数 = seen, 成绩 = p_score, 迟交 = (exam_state = 2)
    WHERE 考试序号 = exam_id AND 姓名 = p_name AND 次数 = p_attempt;
    PERFORM pg_notify('keyvora_exam', exam_id::text);
    RETURN CASE WHEN exam_state = 2 THEN 'late' ELSE 'taken' END;
END $f$;

-- A running attempt's progress: kept on the attempt's row (a late report never undoes a newer
-- one) and told to the live boards by the exam's number only; they read the rows.
CREATE FUNCTION keyvora_exam_progress(exam_id bigint, p_name text, p_attempt integer, seq integer,
    finished boolean, keys bigint, wrong bigint, seconds double precision, seconds_left double precision,
    p_score double precision) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT SET lock_timeout = '1s' AS $f$
BEGIN
    PERFORM keyvora_exam_actor_check(NULL, p_name);
    IF seq IS NULL OR finished IS NULL OR keys IS NULL OR wrong IS NULL OR seconds IS NULL
       OR keys < 0 OR wrong NOT BETWEEN 0 AND keys OR NOT keyvora_finite(seconds) OR seconds NOT BETWEEN 0 AND 36000
       OR keys > 20 * seconds + 20 OR NOT keyvora_finite(seconds_left) OR abs(seconds_left) > 36000
       OR NOT keyvora_finite(p_score) OR abs(p_score) > 1e9 THEN
        RAISE EXCEPTION 'KV416' USING ERRCODE = 'KV416';
    END IF;
    PERFORM 1 FROM 考试成绩 WHERE 考试序号 = exam_id AND 姓名 = p_name AND 次数 = p_attempt;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    UPDATE 考试成绩 SET 进度序号 = seq, 进度完成 = finished, 进度击键 = keys, 进度错键 = wrong,
        进度秒数 = seconds, 剩余秒数 = seconds_left, 进度成绩 = p_score
    WHERE 考试序号 = exam_id AND 姓名 = p_name AND 次数 = p_attempt AND coalesce(进度序号, -1) < seq;
    IF FOUND THEN
        PERFORM pg_notify('keyvora_exam_progress', exam_id::text);
    END IF;
    RETURN true;
END $f$;

-- What a teacher does about one student's attempts, with the teacher password, kept in
-- 考试操作 for the results: 'retake' allows one more attempt of an open exam; 'void' takes an
-- interrupted attempt (begun, never handed in, its time over or the exam closed) out of the
-- count and the results.
CREATE FUNCTION keyvora_exam_adjust(teacher_password text, exam_id bigint, p_name text, action text,
    p_attempt integer) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT SET lock_timeout = '1s' AS $f$
DECLARE e 考试%ROWTYPE;
BEGIN
    PERFORM keyvora_check_teacher(teacher_password);
    SELECT * INTO e FROM 考试 WHERE 序号 = exam_id;
    IF NOT FOUND OR e.状态 = 0 THEN
        RAISE EXCEPTION 'KV411' USING ERRCODE = 'KV411';
    END IF;
    IF p_name IS NULL OR NOT keyvora_text_ok(p_name, 100) THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    IF action = 'retake' THEN
        IF e.状态 <> 1 THEN
            RAISE EXCEPTION 'KV411' USING ERRCODE = 'KV411';
        END IF;
        IF NOT EXISTS (SELECT 1 FROM 用户 WHERE 姓名 = p_name AND COALESCE(班级, '') = e.班级) THEN
            RAISE EXCEPTION 'KV412' USING ERRCODE = 'KV412';
        END IF;
        INSERT INTO 考试操作 (考试序号, 姓名, 操作) VALUES (exam_id, p_name, '允许重考');
    ELSIF action = 'void' THEN
        UPDATE 考试成绩 a SET 作废 = true
        WHERE a.考试序号 = exam_id AND a.姓名 = p_name AND a.次数 = p_attempt AND a.交卷时间 IS NULL AND NOT a.作废
          AND (e.状态 = 2 OR now() > a.开始时间 + make_interval(mins => e.分钟 + 1));
        IF NOT FOUND THEN
            RAISE EXCEPTION 'KV41A' USING ERRCODE = 'KV41A';
        END IF;
        INSERT INTO 考试操作 (考试序号, 姓名, 操作, 次数) VALUES (exam_id, p_name, '作废', p_attempt);
    ELSE
        RAISE EXCEPTION 'KV417' USING ERRCODE = 'KV417';
    END IF;
    PERFORM pg_notify('keyvora_exam', exam_id::text);
END $f$;
