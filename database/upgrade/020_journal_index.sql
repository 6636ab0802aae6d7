/* The journal window reads one user's events of one kind in a period
   (schema/030_system.sql): the compound index it needs, made where the database lacks it. */
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES
                  WHERE RDB$INDEX_NAME = 'DEALERSHIP_LOG_USER_TABLE_DATE')) THEN
    EXECUTE STATEMENT
      'CREATE INDEX DEALERSHIP_LOG_USER_TABLE_DATE ON DEALERSHIP_LOG (IDUSERNAME, IDTABLE, IDDATELOG)';
END^

SET TERM ; ^

COMMIT;
