/* The rate index the catalogue's selects use for the latest rate of a pair
   (schema/010_reference.sql), made where the database lacks it. */
SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'EXCHANGE_LATEST')) THEN
    EXECUTE STATEMENT
      'CREATE DESCENDING INDEX EXCHANGE_LATEST ON EXCHANGE (IDCURRENCY1, IDCURRENCY2, IDDATE)';
END^

SET TERM ; ^

COMMIT;
