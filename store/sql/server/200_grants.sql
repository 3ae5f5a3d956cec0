-- What each role may do, given anew on every set-up: exactly this, whatever was granted
-- before. Run by the administrator, with the roles' names in keyvora.app_role (the PC's own
-- role, whose password every PC holds), keyvora.owner_role, keyvora.students,
-- keyvora.teachers and keyvora.accounts_role.
DO $d$
DECLARE
    app text := current_setting('keyvora.app_role');
    owner_role text := current_setting('keyvora.owner_role');
    students text := current_setting('keyvora.students');
    teachers text := current_setting('keyvora.teachers');
    accounts text := current_setting('keyvora.accounts_role');
    s text := current_schema();
    f regprocedure;
BEGIN
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC, %I, %I, %I, %I', s, app, students, teachers, accounts);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM PUBLIC, %I, %I, %I, %I', s, app, students, teachers, accounts);
    FOR f IN SELECT p.oid::regprocedure FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
             WHERE n.nspname = s AND p.proname LIKE 'keyvora\_%' LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC, %I, %I, %I', f, app, students, teachers);
    END LOOP;
    -- A function the owner or the accounts role makes later is nobody else's to call until granted.
    EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC', owner_role);
    EXECUTE format('ALTER DEFAULT PRIVILEGES FOR ROLE %I REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC', accounts);
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I, %I, %I, %I', s, app, students, teachers, accounts);

    -- The PC's own role, before anyone logs in: the names on the login list and who logs in
    -- as which role; nothing else.
    EXECUTE format('GRANT SELECT (rowid, 班级, 姓名) ON 用户 TO %I', app);
    EXECUTE format('GRANT SELECT ON keyvora_schema TO %I, %I, %I', app, students, teachers);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_login_role(text, text, boolean) TO %I', app);

    -- Both kinds of account: who they are; the data blocks and exams.
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_caller(), keyvora_caller_id(), keyvora_is_teacher(), '
        'keyvora_must_change_password(), keyvora_teacher_is_set(), keyvora_teacher_ok(text), keyvora_verifier_ok(text), '
        'keyvora_add_block(text, text, text, text, integer, integer, integer) TO %I, %I', students, teachers);
    EXECUTE format('GRANT SELECT ON 数据块, 考试, 考试成绩, 考试操作, 考试未收 TO %I, %I', students, teachers);

    -- A student: the names on the login list; their own history, statistics and measures
    -- (row-level security); adding their own sessions and taking part in exams.
    EXECUTE format('GRANT SELECT (rowid, 班级, 姓名) ON 用户 TO %I', students);
    EXECUTE format('GRANT SELECT ON 历史记录, 会话统计, 按键统计 TO %I', students);
    EXECUTE format('GRANT SELECT, INSERT, DELETE ON 按键水平, 键对水平 TO %I', students);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_caller_student(), keyvora_change_my_password(text), '
        'keyvora_add_session(text, text, text, text, text, text, text, integer, integer, text, text, integer, '
            'integer, double precision, bigint, bigint, double precision, double precision, double precision, '
            'text[], bigint[], bigint[]) TO %I', students);
    -- The exam functions still take the student's name: callable by both kinds of account
    -- (never by the PC's own role) until they take the student from the connection.
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_exam_begin(bigint, text, text), '
        'keyvora_exam_hand_in(bigint, text, integer, text, bigint, bigint, double precision, double precision), '
        'keyvora_exam_progress(bigint, text, integer, integer, boolean, bigint, bigint, double precision, '
            'double precision, double precision) TO %I, %I', students, teachers);

    -- A teacher: reads every class; manages the roster, the accounts and the exams.
    EXECUTE format('GRANT SELECT ON 用户, 账号, 历史记录, 会话统计, 按键统计, 按键水平, 键对水平 TO %I', teachers);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_clear_history(), '
        'keyvora_student_add(text, text, text, text), keyvora_student_account(bigint, text), '
        'keyvora_student_reset(bigint, text), keyvora_student_remove(bigint), '
        'keyvora_exam_save(text, bigint, text, text, text, text, integer, integer, integer, text, integer, '
            'integer, integer, bigint, double precision, bigint, double precision, bigint, double precision), '
        'keyvora_exam_action(text, bigint, text), keyvora_exam_adjust(text, bigint, text, text, integer), '
        'keyvora_exam_bands(text, bigint, bigint, double precision, bigint, double precision, bigint, '
            'double precision) TO %I', teachers);

    -- The accounts role reads the accounts and the set-up's names; its functions are called
    -- by the owner's, for a teacher, and by no one else.
    EXECUTE format('GRANT SELECT ON 账号, keyvora_setup TO %I', accounts);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_caller(), keyvora_is_teacher(), keyvora_verifier_ok(text) TO %I',
                   accounts);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_role_create(bigint, text), keyvora_role_password(bigint, text), '
        'keyvora_role_disable(bigint) TO %I', owner_role);

    -- A room of PCs with room to spare; a transaction left open or a statement that hangs is
    -- ended by the server instead of holding locks for the others.
    EXECUTE format('ALTER ROLE %I CONNECTION LIMIT 300', app);
    EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', app, '20s');
    EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', app, '60s');
    EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', app, '5s');

    -- The database: no temporary objects for anyone not given them, no new objects in
    -- public for anyone (PostgreSQL 14 and older allowed both to every role).
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I, %I, %I', current_database(), app, students, teachers);
    IF EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = 'public') THEN
        REVOKE CREATE ON SCHEMA public FROM PUBLIC;
    END IF;
END $d$;
