-- What the trainers' role may do, given anew on every set-up: exactly this, whatever was
-- granted before. It reads; it adds users, sessions and data blocks, and takes part in
-- exams, only through the functions. Run by the administrator, with the two roles' names
-- in keyvora.app_role and keyvora.owner_role.
DO $d$
DECLARE
    app text := current_setting('keyvora.app_role');
    owner_role text := current_setting('keyvora.owner_role');
    s text := current_schema();
    f regprocedure;
BEGIN
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC, %I', s, app);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM PUBLIC, %I', s, app);
    FOR f IN SELECT p.oid::regprocedure FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
             WHERE n.nspname = s AND p.proname LIKE 'keyvora\_%' LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, %I', f, app);
    END LOOP;
    -- A function the owner makes later is nobody else's to call until granted.
    EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC', owner_role);

    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', s, app);
    EXECUTE format('GRANT SELECT ON 用户, 历史记录, 会话统计, 按键统计, 数据块, 考试, 考试成绩, 考试操作, 考试未收, keyvora_schema TO %I', app);
    -- The key and pair measures are rewritten per student as a session arrives. They grade no
    -- one; a student's own login will fence them to their own rows.
    EXECUTE format('GRANT SELECT, INSERT, DELETE ON 按键水平, 键对水平 TO %I', app);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_teacher_is_set(), keyvora_teacher_ok(text), '
        'keyvora_clear_history(text), keyvora_remove_user(text, text, text), '
        'keyvora_add_user(text, text, text), '
        'keyvora_add_session(text, text, text, text, text, text, text, integer, integer, text, text, integer, '
            'integer, double precision, bigint, bigint, double precision, double precision, double precision, '
            'text[], bigint[], bigint[]), '
        'keyvora_add_block(text, text, text, text, integer, integer, integer), '
        'keyvora_exam_save(text, bigint, text, text, text, text, integer, integer, integer, text, integer, '
            'integer, integer, bigint, double precision, bigint, double precision, bigint, double precision), '
        'keyvora_exam_action(text, bigint, text), keyvora_exam_begin(bigint, text, text), '
        'keyvora_exam_adjust(text, bigint, text, text, integer), '
        'keyvora_exam_hand_in(bigint, text, integer, text, bigint, bigint, double precision, double precision), '
        'keyvora_exam_progress(bigint, text, integer, integer, boolean, bigint, bigint, double precision, '
            'double precision, double precision) TO %I', app);

    -- A room of PCs and its teachers, with room to spare; a transaction left open or a
    -- statement that hangs is ended by the server instead of holding locks for the others.
    EXECUTE format('ALTER ROLE %I CONNECTION LIMIT 300', app);
    EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', app, '20s');
    EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', app, '60s');
    EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', app, '5s');

    -- The database: no temporary objects for anyone not given them, no new objects in
    -- public for anyone (PostgreSQL 14 and older allowed both to every role).
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), app);
    IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = 'public') THEN
        REVOKE CREATE ON SCHEMA public FROM PUBLIC;
    END IF;
END $d$;
