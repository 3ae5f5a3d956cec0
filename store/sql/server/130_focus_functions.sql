-- The teacher's pairs for a class: set or cleared by a teacher's own login only, made anew on
-- every set-up under the rules of 100_functions.sql.

-- At most three pairs of the keys a drill follows, each once: "4-7 8-Enter"; '' clears.
CREATE FUNCTION keyvora_set_class_focus(p_class text, p_pairs text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $f$
DECLARE
    parts text[];
BEGIN
    PERFORM keyvora_require_teacher();
    IF p_class IS NULL OR NOT keyvora_text_ok(p_class, 50) OR p_pairs IS NULL
       OR (p_pairs <> '' AND p_pairs !~ '^([0-9.]|Enter)-([0-9.]|Enter)( ([0-9.]|Enter)-([0-9.]|Enter)){0,2}$') THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    parts := string_to_array(NULLIF(p_pairs, ''), ' ');
    IF cardinality(parts) <> (SELECT count(DISTINCT x) FROM unnest(parts) x) THEN
        RAISE EXCEPTION 'KV420' USING ERRCODE = 'KV420';
    END IF;
    IF p_pairs = '' THEN
        DELETE FROM 教师指定 WHERE 班级 = p_class;
    ELSE
        INSERT INTO 教师指定 (班级, 键对) VALUES (p_class, p_pairs)
        ON CONFLICT (班级) DO UPDATE SET 键对 = EXCLUDED.键对;
    END IF;
END $f$;
