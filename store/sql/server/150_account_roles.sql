-- The functions that make and change the students' login roles. They run as the accounts
-- role, which may make and alter roles (CREATEROLE) and nothing else; on PostgreSQL 15 that
-- right reaches far (granting pg_execute_server_program, another role's password), and
-- nothing in the server narrows it, so these bodies are the only fence:
--   - no one logs in as the accounts role and it has no members (the set-up checks);
--   - they take an account's number, never a role's name, and only a student's account of
--     this database whose role has this database's name form and is in its students' group
--     only, with no rights of its own;
--   - names and passwords reach the statements quoted with %I and %L;
--   - only the teacher's own functions (120_accounts.sql) may call them, for a teacher.
-- Made anew on every set-up, as the accounts role, search path pinned with pg_temp last.

-- The role of a student's account, after every check above; KV430 when any fails. `fresh`:
-- the role is yet to be made (and must not exist).
CREATE FUNCTION keyvora_student_role(account bigint, fresh boolean) RETURNS text
LANGUAGE plpgsql SET search_path FROM CURRENT AS $f$
DECLARE role_name text; s keyvora_setup; r pg_roles;
BEGIN
    IF NOT keyvora_is_teacher() AND (keyvora_caller()).序号 IS DISTINCT FROM account THEN
        RAISE EXCEPTION 'KV401' USING ERRCODE = 'KV401';
    END IF;
    SELECT * INTO STRICT s FROM keyvora_setup WHERE id = 1;
    SELECT 角色 INTO role_name FROM 账号 WHERE 序号 = account AND 种类 = '学生';
    IF role_name IS NULL OR left(role_name, char_length(s.前缀)) <> s.前缀
       OR substr(role_name, char_length(s.前缀) + 1) !~ '^[1-9][0-9]{0,17}$'
       OR role_name LIKE 'pg\_%' THEN
        RAISE EXCEPTION 'KV430' USING ERRCODE = 'KV430';
    END IF;
    SELECT * INTO r FROM pg_roles WHERE rolname = role_name;
    IF fresh THEN
        IF FOUND THEN
            RAISE EXCEPTION 'KV430' USING ERRCODE = 'KV430';
        END IF;
        RETURN role_name;
    END IF;
    IF NOT FOUND OR r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls
       -- a member of the students' group, and of nothing else; no one a member of it
       OR (SELECT array_agg(g.rolname) FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
           WHERE m.member = r.oid) IS DISTINCT FROM ARRAY[s.学生组]::name[]
       OR EXISTS (SELECT 1 FROM pg_auth_members m WHERE m.roleid = r.oid) THEN
        RAISE EXCEPTION 'KV430' USING ERRCODE = 'KV430';
    END IF;
    RETURN role_name;
END $f$;

CREATE FUNCTION keyvora_role_create(account bigint, verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE role_name text := keyvora_student_role(account, true);
BEGIN
    IF NOT keyvora_verifier_ok(verifier) THEN
        RAISE EXCEPTION 'KV424' USING ERRCODE = 'KV424';
    END IF;
    EXECUTE format('CREATE ROLE %I LOGIN INHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION '
                   'NOBYPASSRLS CONNECTION LIMIT 5 PASSWORD %L IN ROLE %I',
                   role_name, verifier, (SELECT 学生组 FROM keyvora_setup WHERE id = 1));
    -- Defaults for an honest trainer: a transaction left open or a statement that hangs is
    -- ended by the server (the functions set their own lock timeouts).
    EXECUTE format('ALTER ROLE %I SET idle_in_transaction_session_timeout = %L', role_name, '20s');
    EXECUTE format('ALTER ROLE %I SET statement_timeout = %L', role_name, '60s');
    EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', role_name, '5s');
END $f$;

CREATE FUNCTION keyvora_role_password(account bigint, verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE role_name text := keyvora_student_role(account, false);
BEGIN
    IF NOT keyvora_verifier_ok(verifier) THEN
        RAISE EXCEPTION 'KV424' USING ERRCODE = 'KV424';
    END IF;
    EXECUTE format('ALTER ROLE %I PASSWORD %L', role_name, verifier);
END $f$;

CREATE FUNCTION keyvora_role_disable(account bigint) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE role_name text := keyvora_student_role(account, false);
BEGIN
    IF NOT keyvora_is_teacher() THEN
        RAISE EXCEPTION 'KV401' USING ERRCODE = 'KV401';
    END IF;
    EXECUTE format('ALTER ROLE %I NOLOGIN PASSWORD NULL', role_name);
END $f$;
