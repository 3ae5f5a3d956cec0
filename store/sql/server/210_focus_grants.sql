-- Every account reads the teacher's pairs of the classes; a teacher sets them, and only
-- through the checked function. Run after 200_grants.sql, which first takes back every earlier
-- right.
DO $d$
DECLARE
    students text := current_setting('keyvora.students');
    teachers text := current_setting('keyvora.teachers');
BEGIN
    EXECUTE format('GRANT SELECT ON 教师指定 TO %I, %I', students, teachers);
    EXECUTE format('GRANT EXECUTE ON FUNCTION keyvora_set_class_focus(text, text) TO %I', teachers);
END $d$;
