-- The trainers read the teacher's pairs and set them only through the checked function.
-- Run after 200_grants.sql, which first takes back every earlier right.
DO $d$
DECLARE
    app text := current_setting('keyvora.app_role');
BEGIN
    EXECUTE format('GRANT SELECT ON 教师指定 TO %I', app);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_set_class_focus(text, text, text) TO %I', app);
END $d$;
