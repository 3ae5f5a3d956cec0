-- Upload grants and sessions kept offline: a student is given grants and decides on their own
-- waiting sessions; any login, the PC's own role too, may send a kept session (signed, or to
-- wait for its student). Run after 200_grants.sql, which first takes back every earlier right.
DO $d$
DECLARE
    app text := current_setting('keyvora.app_role');
    students text := current_setting('keyvora.students');
    teachers text := current_setting('keyvora.teachers');
BEGIN
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_upload_session(bigint, text, bytea), '
        'keyvora_upload_pending(text) TO %I, %I, %I', app, students, teachers);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_upload_grant(), keyvora_pending_mine(), '
        'keyvora_pending_decide(bigint, boolean) TO %I', students);
END $d$;
